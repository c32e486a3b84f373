// One file with given bytes, for a test that needs a path to read from, removed with the
// folder that holds it when the test ends, however it ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/temp_dir.h"

namespace vlet::testkit {

class TempFile {
 public:
  // Writes `contents` to a file called `name`, alone in a new TempDir named for it. Records a
  // test failure when the file cannot be written.
  TempFile(std::string_view name, std::string_view contents);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as UTF-8 text, the way the service holds paths on every host.
  std::string utf8() const;

 private:
  TempDir dir_;
  std::filesystem::path path_;
};

}  // namespace vlet::testkit
