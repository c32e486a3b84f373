// A fresh directory for one test, removed with everything in it when the test ends, however it
// ends.
#pragma once

#include <filesystem>
#include <string>

namespace vlet::testkit {

class TempDir {
 public:
  // Makes a new, empty directory below the system's temporary directory, its name starting
  // with "vlet-" and `purpose`. Records a test failure (and leaves path() empty) when none can
  // be made.
  explicit TempDir(std::string_view purpose = "test");
  // Gives back the permissions a test took away from what is inside (the owner's on folders,
  // writing on files, which Windows needs to remove them), then removes it all. Links are
  // removed, never followed.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as UTF-8 text, the way the service holds paths on every host.
  std::string utf8() const;
  // Writes `contents` to the file `name` inside, replacing it, and returns its path. Records a
  // test failure when it cannot be written.
  std::filesystem::path write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

// Removes `dir` as TempDir's destructor would, then ends the process at once with `status`.
// For a death test's child in the "threadsafe" style: it runs the test from its start, so it
// makes folders of its own, and its exit runs no destructor that would remove them.
[[noreturn]] void exitRemoving(const std::filesystem::path& dir, int status);

}  // namespace vlet::testkit
