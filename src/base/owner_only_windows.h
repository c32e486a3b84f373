// The Windows form of permission 0600, for files that only the user running this process may
// open. Windows only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/error.h"

namespace vlet {

// Security attributes for CreateFileW: full access for the user running this process, none for
// anybody else, nothing taken from the folder, and a handle that child processes do not
// inherit.
class OwnerOnlySecurity {
 public:
  // Fails with "<step>: <cause>" when the process's user cannot be told.
  [[nodiscard]] static Result<OwnerOnlySecurity> make(const std::string& step);

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
  };
  std::unique_ptr<void, LocalFreer> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace vlet
