// What deciding which faces open without FreeType would save, and what it would change. Over
// font files held in memory, it times our font library (FreeType opens every face) against a
// reader of our own that checks a face's directory and required tables and decodes the same
// tables into the same records, and lists every file where the two accept different faces.
//
//   vletfont_acceptance_cost LIST     (LIST: font paths separated by NUL bytes, as find -print0)
//
// Build it in a tree configured with -DVLET_BENCH=ON (`cmake --build <dir> --target
// vletfont_acceptance_cost`). The own reader's rule is the one both hosts share
// (fontset/face_directory.h). Faces are read up to the first that does not open, as the library
// does.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/file.h"
#include "fontset/face_directory.h"
#include "fontset/face_metadata.h"
#include "fontset/fontset_owners.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace {

namespace sfnt = vlet::sfnt;
using sfnt::Bytes;

std::string describe(std::int32_t index, const char* postScript, const char* family,
                     std::int32_t weight, std::int32_t width, std::int32_t slant) {
  char line[64];
  std::snprintf(line, sizeof line, " %d %d %d", weight, width, slant);
  return "#" + std::to_string(index) + " " + (postScript ? postScript : "(null)") + " / " +
         (family ? family : "(null)") + line + "\n";
}

// The faces our font library gives, as a list request reads them.
std::string throughLibrary(const std::string& font) {
  vlet::FontSetOwner set(openFontSet(font.data(), font.size()));
  if (!set) return "";
  std::string faces;
  const std::int32_t count = getTypefaceCount(set.get());
  for (std::int32_t i = 0; i < count; ++i) {
    vlet::TypefaceOwner face(getTypeface(set.get(), static_cast<std::uint64_t>(i)));
    if (!face) break;
    vlet::FontStringOwner postScript(getFontPostscriptName(face.get()));
    vlet::FontStringOwner family(getFontFamilyName(face.get()));
    faces += describe(i, postScript.get(), family.get(), getFontWeight(face.get()),
                      getFontWidth(face.get()), getFontItalic(face.get()));
  }
  return faces;
}

bool opensWithoutFreeType(Bytes font, std::uint32_t directory) {
  return vlet::fontset::faceOpens(font, directory);
}

// The faces the own reader gives.
std::string withoutFreeType(const std::string& text) {
  const Bytes font = sfnt::bytesOf(text);
  std::vector<std::uint32_t> directories{0};
  if (sfnt::isCollection(font)) {
    if (!sfnt::collectionHeaderFits(font)) return "";
    directories.clear();
    const std::uint32_t count =
        std::min<std::uint32_t>(sfnt::collectionFaceCount(font).value_or(0), 0x10000);
    for (std::uint32_t i = 0; i < count; ++i)
      directories.push_back(sfnt::offsetTableOf(font, i).value_or(0xFFFFFFFF));
  }
  std::string faces;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    if (!opensWithoutFreeType(font, directories[i])) break;
    const auto directory = vlet::fontset::readFaceDirectory(font, directories[i]);
    const auto metadata = vlet::fontset::readFaceMetadata([&](std::uint32_t tag) {
      const auto table =
          std::ranges::find(directory->tables, tag, &vlet::fontset::TableRecord::tag);
      if (table == directory->tables.end() || table->length == 0)
        return std::vector<std::uint8_t>{};
      return std::vector<std::uint8_t>(font.begin() + table->offset,
                                       font.begin() + table->offset + table->length);
    });
    faces += describe(static_cast<std::int32_t>(i),
                      metadata.postScriptName ? metadata.postScriptName->c_str() : nullptr,
                      metadata.familyName ? metadata.familyName->c_str() : nullptr, metadata.weight,
                      metadata.width, metadata.slant);
  }
  return faces;
}

// The best of three runs of read over font, in milliseconds, and its result.
template <typename Read>
double bestOfThree(const Read& read, const std::string& font, std::string& result) {
  double best = 1e18;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    result = read(font);
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIST\n", argv[0]);
    return 2;
  }
  auto list = vlet::readWholeFile(argv[1]);
  if (!list) {
    std::fprintf(stderr, "%s\n", list.error().text.c_str());
    return 2;
  }
  double libraryMs = 0, ownMs = 0;
  std::size_t files = 0, differing = 0, onlyLibrary = 0, onlyOwn = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = list->find('\0', start)) != std::string::npos; start = end + 1) {
    const std::string path = list->substr(start, end - start);
    auto font = vlet::readWholeFile(path);
    if (!font) continue;
    ++files;
    std::string library, own;
    libraryMs += bestOfThree(throughLibrary, *font, library);
    ownMs += bestOfThree(withoutFreeType, *font, own);
    if (library == own) continue;
    ++differing;
    onlyLibrary += own.empty();
    onlyOwn += library.empty();
    std::printf("DIFFERS: %s\n-- library:\n%s-- own reader:\n%s", path.c_str(), library.c_str(),
                own.c_str());
  }
  std::printf(
      "%zu files: library %.1f ms, own reader %.1f ms (%.2fx); %zu files differ (%zu listed only "
      "by the library, %zu only by the own reader, the rest in some faces)\n",
      files, libraryMs, ownMs, ownMs / libraryMs, differing, onlyLibrary, onlyOwn);
  return 0;
}
