// Writes one member of a collection as a font file of its own, for the checks that read the
// result with another font reader than ours (tests/fontset). Usage:
//   vletfont_extract_member COLLECTION INDEX OUTPUT
// Exit status 0 on success; 1 with one line on standard error when the member cannot be made;
// 2 for wrong arguments.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "base/file.h"
#include "fontset/collection_member.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vletfont_extract_member COLLECTION INDEX OUTPUT\n", stderr);
    return 2;
  }
  const std::string_view indexText = argv[2];
  std::uint32_t index = 0;
  auto parsed = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
  if (parsed.ec != std::errc{} || parsed.ptr != indexText.data() + indexText.size()) {
    std::fprintf(stderr, "not a face index: %s\n", argv[2]);
    return 2;
  }
  auto collection = vlet::readWholeFile(argv[1]);
  if (!collection) {
    std::fprintf(stderr, "%s\n", collection.error().text.c_str());
    return 1;
  }
  auto member = vlet::fontset::extractCollectionMember(
      {reinterpret_cast<const std::uint8_t*>(collection->data()), collection->size()}, index);
  if (!member) {
    std::fprintf(stderr, "%s\n", member.error().text.c_str());
    return 1;
  }
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(member->bytes.data()),
                                         member->bytes.size());
  auto output = vlet::File::createNew(argv[3]);
  if (!output) {
    std::fprintf(stderr, "%s\n", output.error().text.c_str());
    return 1;
  }
  if (auto written = output->writeAll(bytes); !written) {
    std::fprintf(stderr, "%s\n", written.error().text.c_str());
    return 1;
  }
  std::puts(member->outlines == vlet::fontset::Outlines::kCff ? "otf" : "ttf");
  return 0;
}
