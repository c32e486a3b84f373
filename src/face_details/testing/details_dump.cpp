// Writes the details of face INDEX of FONT_FILE, for tests/face_details to hold against
// fontTools' reading of the same font.
//
//   vlet_face_details_dump FONT_FILE INDEX
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "face_details/face_details.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vlet_face_details_dump FONT_FILE INDEX\n";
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
