// Writes the details of face INDEX of FONT_FILE, or the table of Windows language tags (one
// "LCID TAG" line each, the ID in hex), for tests/face_details to hold against fontTools'
// reading of the same font and fontTools' own table of languages.
//
//   vlet_face_details_dump FONT_FILE INDEX
//   vlet_face_details_dump --language-tags
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "face_details/face_details.h"
#include "face_details/language_tags.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--language-tags") {
    for (std::uint32_t lcid = 0; lcid <= 0xFFFF; ++lcid) {
      auto tag = vlet::details::windowsLanguageTag(static_cast<std::uint16_t>(lcid));
      if (tag) std::printf("%04X %.*s\n", lcid, static_cast<int>(tag->size()), tag->data());
    }
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: vlet_face_details_dump FONT_FILE INDEX | --language-tags\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "vlet_face_details_dump: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
  auto index = static_cast<std::uint32_t>(std::stoul(argv[2]));
  vlet::details::BytesTableSource source(file, index);
  std::cout << vlet::details::detailsJson({"PS", "Family", argv[1], index}, source) << "\n";
  return 0;
}
