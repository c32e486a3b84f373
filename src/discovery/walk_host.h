// The host half of the walk: opening a directory and reading its entries with their types.
// Internal to the discovery module; walk_posix.cpp and walk_windows.cpp implement it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace vlet::discovery::host {

struct DirectoryCloser {
  void operator()(void* directory) const;
};
// An open directory; closing it releases its handle.
using Directory = std::unique_ptr<void, DirectoryCloser>;

struct ListedEntry {
  std::string name;
  // Whether it is a directory, examined without following a link; an error when its status
  // could not be read.
  Result<bool> isDirectory;
};

// Whether the entry at path is a directory, not following a final link.
[[nodiscard]] Result<bool> isDirectoryNoFollow(const std::string& path);

// Whether path names a directory, following links.
[[nodiscard]] Result<bool> isDirectoryFollowingLinks(const std::string& path);

// Whether path names a regular file, following links: not a directory, FIFO, device or socket.
bool isRegularFileFollowingLinks(const std::string& path);

// Opens the directory at path, following a link there: the root of a walk. Fails with
// "open <path>: <cause>"; running out of descriptors or memory has the kind kOutOfResources.
[[nodiscard]] Result<Directory> openRootDirectory(const std::string& path);

// Opens a directory without following a final link: name relative to parent when parent is
// given, else path. Fails as openRootDirectory does.
[[nodiscard]] Result<Directory> openDirectory(const Directory* parent, const std::string& name,
                                              const std::string& path);

// Reads every entry but "." and "..", in the order the host gives them. Fails with
// "read directory <path>: <cause>" when not all could be read.
[[nodiscard]] Result<std::vector<ListedEntry>> readDirectory(Directory& directory,
                                                             const std::string& path);

}  // namespace vlet::discovery::host
