// Listing and lookup walk the font directories afresh on every call; nothing is cached, so a
// font installed or removed while the service runs is seen at once.
#include "gather/findfont.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/unicode.h"
#include "gather/fontdirs.h"
#include "gather/hostpath.h"
#include "gather/walk.h"

namespace vlet::gather {
namespace {

constexpr std::string_view kFontExtensions[] = {".ttf", ".ttc", ".otf"};

bool isExistingNonDirectory(std::string_view path) {
  // The host would read a name only up to a NUL byte, so such a name could pass the inside
  // test by its text while naming another file; its status query fails instead.
  if (path.find('\0') != std::string_view::npos) return false;
  // Links are followed: a link inside a font directory may name the font file.
  std::error_code error;
  auto status = std::filesystem::status(
      std::u8string_view(reinterpret_cast<const char8_t*>(path.data()), path.size()), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool isInsideFontDirectory(std::string_view path) {
  for (const std::string& directory : getFontDirectories()) {
    if (isInsideDirectory(path, directory)) return true;
  }
  return false;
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
    std::string candidateBase = stripExtension(candidate);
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

Result<std::string> find(std::string_view name) {
  Search search(name);
  for (const std::string& directory : getFontDirectories()) {
    walk(directory, [&](const WalkEntry& entry) { return search.consider(entry); });
    if (search.exact()) return *search.exact();
  }
  if (search.bestPartial()) return *search.bestPartial();
  return fail("cannot find font '" + std::string(name) + "' in user or system directories");
}

}  // namespace

bool isFontFile(std::string_view text) {
  std::string lower = unicode::toLowerSimple(text);
  if (lower.size() < 4) return false;
  std::string_view last4 = std::string_view(lower).substr(lower.size() - 4);
  for (std::string_view extension : kFontExtensions) {
    if (last4 == extension) return true;
  }
  return false;
}

std::vector<std::string> List() {
  std::vector<std::string> files;
  for (const std::string& directory : getFontDirectories()) {
    walk(directory, [&](const WalkEntry& entry) {
      if (entry.error == nullptr && !entry.isDirectory && isFontFile(entry.path)) {
        files.emplace_back(entry.path);
      }
      return WalkStep::kContinue;
    });
  }
  return files;
}

std::string stripExtension(std::string_view text) {
  std::size_t stop = text.find_last_of("./\\");
  if (stop == std::string_view::npos || text[stop] != '.') return std::string(text);
  return std::string(text.substr(0, stop));
}

Result<std::string> Find(std::string_view name) {
  if (isExistingNonDirectory(name) && isFontFile(name) && isInsideFontDirectory(name)) {
    return std::string(name);
  }
  return find(baseName(name));
}

}  // namespace vlet::gather
