// The one recursive directory walk that the font listing and the font lookup share. It reads
// names and entry types only, never a file's contents, and never follows a link below its root.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::discovery {

struct WalkEntry {
  // The root exactly as given; below it, the directory's path, "/" and the name.
  std::string_view path;
  // The last element of path.
  std::string_view name;
  bool isDirectory = false;
  // Set when the entry could not be examined, or when it is a directory (reported a second
  // time) whose entries could not all be read; such a directory contributes nothing below it.
  const Error* error = nullptr;
};

enum class WalkStep { kContinue, kStop };

using WalkVisitor = std::function<WalkStep(const WalkEntry&)>;

// Visits root, then every entry below it: the names of each directory are read in full and
// sorted by their bytes, and each subdirectory's subtree is visited at its place in that order
// (depth first, a directory before its contents). A root that links to a directory is
// followed; below the root, links are visited as entries that are not directories and never
// entered. Errors about an entry go to the visitor and the walk goes on; it ends early when the
// visitor returns kStop, and when the process runs out of descriptors or memory: then the
// walk would see less than is there, so it fails with that error (kind kOutOfResources)
// instead of reporting it, and succeeds in every other case. There is no limit on depth or on
// the number of entries. One walk holds at most 33 directory handles open at a time, however
// deep the tree; paths are reported in full, so their length is bounded by the host.
[[nodiscard]] Result<void> walk(const std::string& root, const WalkVisitor& visit);

}  // namespace vlet::discovery
