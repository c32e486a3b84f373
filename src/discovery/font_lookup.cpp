// Lookup of one installed font file by a name a client gives. Every lookup walks the font
// directories afresh; nothing is cached, so a font installed or removed a moment ago is seen.
#include "discovery/font_lookup.h"

#include <cstdint>
#include <optional>

#include "base/file_name.h"
#include "base/unicode.h"
#include "discovery/font_directories.h"
#include "discovery/font_files.h"
#include "discovery/host_path.h"
#include "discovery/walk.h"
#include "discovery/walk_host.h"

namespace vlet::discovery {
namespace {

// Whether every directory on the way from root down to below's last element is a real
// directory, as the walk would enter it: a link to a directory on the way could lead anywhere.
bool onlyRealDirectoriesBelow(const std::string& root, std::string_view below) {
  std::string path = root;
  for (std::size_t end; (end = below.find(kPathSeparator)) != std::string_view::npos;) {
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    path += below.substr(0, end);
    below.remove_prefix(end + 1);
    auto isDirectory = host::isDirectoryNoFollow(path);
    if (!isDirectory || !*isDirectory) return false;
  }
  return true;
}

// The full path name resolves to, when it names a font file that listing the font
// directories could list: it lies below one of them by its cleaned text, every directory in
// between is a real one, and it is a regular file (a link to one counts, as the listing lists
// links). The cleaned path is what passed, so it is what gets opened: the name as given could
// climb out again through a link followed by "..".
std::optional<std::string> listedFullPath(std::string_view name) {
  // The host would read a name only up to a NUL byte, so such a name could pass the test by
  // its text while naming another file.
  if (name.find('\0') != std::string_view::npos || !isFontFile(name)) return std::nullopt;
  for (const std::string& directory : getFontDirectories()) {
    auto root = makeAbsolute(directory);
    if (!root) continue;
    auto below = pathBelow(name, *root);
    if (!below || !onlyRealDirectoriesBelow(*root, *below)) continue;
    std::string path = joinPath({*root, *below});
    if (host::isRegularFileFollowingLinks(path)) return path;
  }
  return std::nullopt;
}

// The state of one search: an exact match ends it; otherwise the partial match with the
// smallest score is kept, the earlier one on a tie.
class Search {
 public:
  explicit Search(std::string_view name)
      : needle_(unicode::toLowerSimple(name)), needleBase_(stripExtension(needle_)) {}

  WalkStep consider(const WalkEntry& entry) {
    if (entry.error != nullptr || entry.isDirectory) return WalkStep::kContinue;
    std::string candidate = unicode::toLowerSimple(entry.name);
    if (!isFontFile(candidate)) return WalkStep::kContinue;
    if (candidate == needle_) {
      exact_ = std::string(entry.path);
      return WalkStep::kStop;
    }
    std::string_view candidateBase = stripExtension(candidate);
    if (candidateBase.find(needleBase_) == std::string::npos) return WalkStep::kContinue;
    // May be negative: the needle's extension counts, the candidate's does not.
    std::int64_t score =
        static_cast<std::int64_t>(candidateBase.size()) - static_cast<std::int64_t>(needle_.size());
    if (!bestPath_ || score < bestScore_) {
      bestPath_ = std::string(entry.path);
      bestScore_ = score;
    }
    return WalkStep::kContinue;
  }

  const std::optional<std::string>& exact() const { return exact_; }
  const std::optional<std::string>& bestPartial() const { return bestPath_; }

 private:
  std::string needle_;
  std::string needleBase_;
  std::optional<std::string> exact_;
  std::optional<std::string> bestPath_;
  std::int64_t bestScore_ = 0;
};

std::unexpected<Error> notFound(std::string_view base) {
  return fail("cannot find font '" + std::string(base) + "' in user or system directories");
}

Result<std::string> find(std::string_view name) {
  Search search(name);
  for (const std::string& directory : getFontDirectories()) {
    auto walked = walk(directory, [&](const WalkEntry& entry) { return search.consider(entry); });
    if (!walked) return propagate(walked);
    if (search.exact()) return *search.exact();
  }
  if (search.bestPartial()) return *search.bestPartial();
  return notFound(name);
}

}  // namespace

Result<std::string> findFontFile(std::string_view name) {
  if (auto listed = listedFullPath(name)) return *listed;
  return find(baseName(name));
}

}  // namespace vlet::discovery

namespace vlet::discovery {

Result<std::string> findListedFontFile(std::string_view path) {
  if (auto listed = listedFullPath(path)) return *listed;
  return notFound(baseName(path));
}

}  // namespace vlet::discovery
