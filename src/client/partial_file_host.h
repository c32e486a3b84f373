// What a partial file asks of the host's file system, each host its own way
// (partial_file_posix.cpp, partial_file_windows.cpp). Paths are UTF-8.
#pragma once

#include <string>

#include "base/error.h"
#include "base/file.h"

namespace vlet::client {

// Creates the file, new, for writing only. Fails with "create <path>: <cause>", of kind
// kAlreadyExists when something of that name exists.
[[nodiscard]] Result<File> createNewFile(const std::string& path);

// Puts what was written to `file` on disk. Fails with "write <path>: <cause>".
[[nodiscard]] Result<void> flushToDisk(const File& file, const std::string& path);

// Gives the closed file at `from` the name `to`, replacing a file there. Fails with
// "rename <from>: <cause>".
[[nodiscard]] Result<void> replaceFile(const std::string& from, const std::string& to);

// Removes the file, if it can; a file already gone is no failure.
void removeFile(const std::string& path);

}  // namespace vlet::client
