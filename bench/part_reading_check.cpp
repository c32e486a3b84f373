// Checks, over any number of font files, that the list reads each file by its parts exactly as
// it would read it whole: the same faces accepted and refused, the same records. Prints every
// file that differs with both outcomes, then a summary with the bytes read by parts against the
// bytes of the files.
//
//   vlet_part_reading_check FILE...
//   vlet_part_reading_check --from LIST     (LIST: paths separated by NUL bytes, as find -print0)
//
// Build it in a tree configured with -DVLET_BENCH=ON (`cmake --build <dir> --target
// vlet_part_reading_check_tool`). Exits 1 when a file differs, 2 on a usage error.
#include "font_records/testing/part_reading_check.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file.h"

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  if (argc == 3 && std::string(argv[1]) == "--from") {
    auto list = vlet::readWholeFile(argv[2]);
    if (!list) {
      std::fprintf(stderr, "%s\n", list.error().text.c_str());
      return 2;
    }
    std::size_t start = 0;
    for (std::size_t end; (end = list->find('\0', start)) != std::string::npos; start = end + 1)
      if (end > start) paths.push_back(list->substr(start, end - start));
  } else {
    for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: %s FILE... | --from LIST\n", argv[0]);
    return 2;
  }
  std::uint64_t differing = 0, unreadable = 0, refused = 0, faces = 0, bytesRead = 0, bytes = 0;
  for (const std::string& path : paths) {
    auto check = vlet::records::checkPartReading(path);
    if (!check) {
      ++unreadable;
      std::printf("unreadable: %s\n", check.error().text.c_str());
      continue;
    }
    bytesRead += check->bytesRead;
    bytes += check->size;
    for (char c : check->whole) faces += c == '\n';
    refused += !check->whole.starts_with("ok");
    if (check->same()) continue;
    ++differing;
    std::printf(
        "DIFFERS: %s\n-- whole:\n%s\n-- parts, zeros:\n%s\n-- parts, ones:\n%s\n"
        "-- parts, leftovers:\n%s\n",
        path.c_str(), check->whole.c_str(), check->withZeros.c_str(), check->withOnes.c_str(),
        check->withLeftovers.c_str());
  }
  std::printf(
      "%zu files (%llu refused by our font library), %llu faces: %llu differ, %llu unreadable; "
      "read by parts %.1f MiB of %.1f MiB (%.1f%%)\n",
      paths.size(), static_cast<unsigned long long>(refused),
      static_cast<unsigned long long>(faces), static_cast<unsigned long long>(differing),
      static_cast<unsigned long long>(unreadable), static_cast<double>(bytesRead) / 1048576.0,
      static_cast<double>(bytes) / 1048576.0,
      bytes == 0 ? 0.0 : 100.0 * static_cast<double>(bytesRead) / static_cast<double>(bytes));
  return differing == 0 ? 0 : 1;
}
