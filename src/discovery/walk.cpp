// The order and error rules of the walk; the host file supplies directory access.
#include "discovery/walk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "discovery/host_path.h"
#include "discovery/walk_host.h"

namespace vlet::discovery {
namespace {

// Each level keeps its directory open while its children are walked, so a child is opened
// relative to its parent and no path is resolved twice. Below this depth a directory is closed
// once read and its children are opened by full path, which bounds the descriptors one walk
// holds whatever the depth of the tree.
constexpr int kHeldLevels = 32;

// The path join of a clean directory path and one name.
std::string childPathOf(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  // The root is the one clean path that already ends in a separator.
  if (!directory.empty() && directory.back() == kPathSeparator) return directory + name;
  return directory + kPathSeparator + name;
}

class Walker {
 public:
  explicit Walker(const WalkVisitor& visit) : visit_(visit) {}

  void walkRoot(const std::string& root) {
    std::string name = baseName(root);
    // The root alone is followed when it is a link: a font directory that links to a synced
    // folder elsewhere is common. Below it links are never entered.
    auto isDirectory = host::isDirectoryFollowingLinks(root);
    if (!isDirectory) {
      report(root, name, false, &isDirectory.error());
      return;
    }
    if (!report(root, name, *isDirectory, nullptr) || !*isDirectory) return;
    auto directory = host::openRootDirectory(root);
    if (!directory) {
      report(root, name, true, &directory.error());
      return;
    }
    // Entries below the root are named as the path join would name them, so an unclean root
    // does not leak into their paths.
    walkOpenDirectory(*directory, Place{root, root, normalizeHostPath(root), name}, 0);
  }

  // The error that ended the walk early because the process ran out of descriptors or memory.
  const std::optional<Error>& starved() const { return starved_; }

 private:
  // False when the walk is to stop: the visitor asked to, or the process ran out of
  // something, so that the walk from here on would see less than is there.
  bool report(std::string_view path, std::string_view name, bool isDirectory, const Error* error) {
    if (stopped_) return false;
    if (error != nullptr && error->kind == ErrorKind::kOutOfResources) {
      starved_ = *error;
      stopped_ = true;
      return false;
    }
    if (visit_(WalkEntry{path, name, isDirectory, error}) == WalkStep::kStop) stopped_ = true;
    return !stopped_;
  }

  struct Place {
    const std::string& openName;  // relative to the parent when one is held, else a full path
    const std::string& path;      // as reported
    const std::string& prefix;    // what children's paths start with
    std::string_view name;
  };

  // The directory itself has been reported already; this reports what lies below it.
  void walkDirectory(const host::Directory* parent, const Place& place, int depth) {
    auto directory = host::openDirectory(parent, place.openName, place.path);
    if (!directory) {
      report(place.path, place.name, true, &directory.error());
      return;
    }
    walkOpenDirectory(*directory, place, depth);
  }

  void walkOpenDirectory(host::Directory& directory, const Place& place, int depth) {
    auto entries = host::readDirectory(directory, place.path);
    if (!entries) {
      report(place.path, place.name, true, &entries.error());
      return;
    }
    if (depth >= kHeldLevels) directory.reset();
    std::sort(
        entries->begin(), entries->end(),
        [](const host::ListedEntry& a, const host::ListedEntry& b) { return a.name < b.name; });
    const host::Directory* self = directory ? &directory : nullptr;
    for (const host::ListedEntry& entry : *entries) {
      std::string childPath = childPathOf(place.prefix, entry.name);
      if (!entry.isDirectory) {
        if (!report(childPath, entry.name, false, &entry.isDirectory.error())) return;
        continue;
      }
      if (!report(childPath, entry.name, *entry.isDirectory, nullptr)) return;
      if (!*entry.isDirectory) continue;
      walkDirectory(self, Place{self ? entry.name : childPath, childPath, childPath, entry.name},
                    depth + 1);
      if (stopped_) return;
    }
  }

  const WalkVisitor& visit_;
  bool stopped_ = false;
  std::optional<Error> starved_;
};

}  // namespace

Result<void> walk(const std::string& root, const WalkVisitor& visit) {
  Walker walker(visit);
  walker.walkRoot(root);
  if (walker.starved()) return std::unexpected(*walker.starved());
  return {};
}

}  // namespace vlet::discovery
