// Where `file -o TARGET` may write, decided before anything is downloaded: standard output,
// a regular file (new or replaced), or a folder that gets the file under its own name. Any
// other thing of that name (a device, a FIFO, a symbolic link to anything but a folder) is
// refused rather than replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::client {

struct OutputTarget {
  enum class Kind { kStandardOutput, kFile, kFolder };
  Kind kind = Kind::kFile;
  std::filesystem::path path;  // the file or the folder; empty for standard output
};

// Reads -o TARGET: "-" is standard output; an existing folder (or a link to one) is a folder;
// an existing regular file, or no file in an existing folder, is a file. Fails with
// "write TARGET: folder F does not exist", "write TARGET: F is not a folder" or
// "write TARGET: not a regular file or folder".
[[nodiscard]] Result<OutputTarget> checkOutputTarget(const std::string& target);

// The file in `folder` for a download the service named `offeredName` (its
// Content-Disposition file name), else named after `requestedName` (what was asked for, maybe
// a path): only the last part of either, and never ".", ".." or empty. Fails with
// "write FOLDER: no file name to save the font under" or, when that name in the folder is
// taken by anything but a regular file, "write PATH: not a regular file".
[[nodiscard]] Result<std::filesystem::path> fileInFolder(const std::filesystem::path& folder,
                                                         std::string_view offeredName,
                                                         std::string_view requestedName);

// A path from UTF-8 text, and its text as UTF-8: every name the client handles is UTF-8 on
// every host, where the std::string forms of a path use the ANSI code page on Windows.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

// The file name in a Content-Disposition header's "filename=" part, unquoted; empty when
// there is none.
std::string dispositionFileName(std::string_view disposition);

}  // namespace vlet::client
