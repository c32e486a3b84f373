// Which files count as font files, and the list of every installed font file. The list walks
// the font directories afresh on every call; nothing is cached.
#include "discovery/font_files.h"

#include "base/unicode.h"
#include "discovery/font_directories.h"
#include "discovery/walk.h"

namespace vlet::discovery {
namespace {

constexpr std::string_view kFontExtensions[] = {".ttf", ".ttc", ".otf"};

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

Result<std::vector<std::string>> listFontFiles() {
  std::vector<std::string> files;
  for (const std::string& directory : getFontDirectories()) {
    auto walked = walk(directory, [&](const WalkEntry& entry) {
      if (entry.error == nullptr && !entry.isDirectory && isFontFile(entry.path)) {
        files.emplace_back(entry.path);
      }
      return WalkStep::kContinue;
    });
    if (!walked) return propagate(walked);
  }
  return files;
}

}  // namespace vlet::discovery
