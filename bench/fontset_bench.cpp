// Times the font library over a directory of fonts held in memory: every round opens each file,
// takes every face, both names and the three classes, and releases it all, as a list request
// does. Reading the files is timed once apart, as the anchor the library work is set against.
//
//   vletfont_bench DIR [ROUNDS]     timing (default 5 rounds)
//   vletfont_bench DIR --dump       one line per face, to compare two builds' results
//
// Build it in a tree configured with -DVLET_BENCH=ON (`cmake --build <dir> --target
// vletfont_bench`); run it on /usr/share/fonts.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "fontset/fontset_owners.h"

namespace {

using SetOwner = vlet::FontSetOwner;
using FaceOwner = vlet::TypefaceOwner;
using StringOwner = vlet::FontStringOwner;

struct FontFile {
  std::string path;
  std::string bytes;
};

bool isFontFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".ttf" || extension == ".ttc" || extension == ".otf";
}

// Every font file below dir, in path order so that two runs dump alike.
std::vector<std::string> findFonts(const std::string& dir) {
  std::vector<std::string> paths;
  std::error_code error;
  auto options = std::filesystem::directory_options::follow_directory_symlink |
                 std::filesystem::directory_options::skip_permission_denied;
  std::filesystem::recursive_directory_iterator it(dir, options, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error) || !isFontFile(it->path())) continue;
    // UTF-8 on every host, as the rest of the program holds paths.
    const std::u8string path = it->path().u8string();
    paths.emplace_back(path.begin(), path.end());
  }
  if (error) std::fprintf(stderr, "walk %s: %s\n", dir.c_str(), error.message().c_str());
  std::ranges::sort(paths);
  return paths;
}

std::string text(char* raw) {
  StringOwner owned(raw);
  return owned ? '"' + std::string(owned.get()) + '"' : std::string("(null)");
}

// One round over one file, as a list request reads it: up to the first face that cannot be
// opened, where a list request gives up on the file. A dump goes on to every face. The number
// of faces read.
std::int64_t readFonts(const FontFile& file, bool dump) {
  SetOwner set(openFontSet(file.bytes.data(), file.bytes.size()));
  if (!set) {
    if (dump) std::printf("%s: no set\n", file.path.c_str());
    return 0;
  }
  std::int32_t count = getTypefaceCount(set.get());
  for (std::int32_t i = 0; i < count; ++i) {
    FaceOwner face(getTypeface(set.get(), static_cast<std::uint64_t>(i)));
    if (!face) {
      if (!dump) return i;
      std::printf("%s #%d: no face\n", file.path.c_str(), i);
      continue;
    }
    StringOwner postScript(getFontPostscriptName(face.get()));
    StringOwner family(getFontFamilyName(face.get()));
    std::int32_t weight = getFontWeight(face.get());
    std::int32_t width = getFontWidth(face.get());
    std::int32_t slant = getFontItalic(face.get());
    if (dump) {
      std::printf("%s #%d: %s %s %d %d %d\n", file.path.c_str(), i,
                  text(postScript.release()).c_str(), text(family.release()).c_str(), weight, width,
                  slant);
    }
  }
  return count;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [ROUNDS | --dump]\n", argv[0]);
    return 2;
  }
  const bool dump = argc > 2 && std::string_view(argv[2]) == "--dump";
  const int rounds = argc > 2 && !dump ? std::max(1, std::atoi(argv[2])) : 5;

  auto readStart = std::chrono::steady_clock::now();
  std::vector<FontFile> files;
  std::uint64_t bytes = 0;
  for (std::string& path : findFonts(argv[1])) {
    auto content = vlet::readWholeFile(path);
    if (!content) {
      std::fprintf(stderr, "%s\n", content.error().text.c_str());
      continue;
    }
    bytes += content->size();
    files.push_back({std::move(path), std::move(*content)});
  }
  double readMs = millisecondsSince(readStart);

  if (dump) {
    for (const FontFile& file : files) readFonts(file, true);
    return 0;
  }

  std::int64_t faces = 0;
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    faces = 0;
    auto start = std::chrono::steady_clock::now();
    for (const FontFile& file : files) faces += readFonts(file, false);
    times.push_back(millisecondsSince(start));
  }
  std::ranges::sort(times);
  std::printf("files %zu, faces %lld, bytes %llu\n", files.size(), static_cast<long long>(faces),
              static_cast<unsigned long long>(bytes));
  std::printf("reading the files once: %.1f ms\n", readMs);
  std::printf("library per round over %d rounds: best %.1f ms, median %.1f ms\n", rounds,
              times.front(), times[times.size() / 2]);
  return 0;
}
