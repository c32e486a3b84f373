// Collection headers that claim no faces, as many as the file has room for, or more.
#include "fontset/collection_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vlet::fontset {
namespace {

// A collection of size bytes whose header claims faces.
std::vector<std::uint8_t> collectionClaiming(std::uint32_t faces, std::size_t size) {
  std::vector<std::uint8_t> bytes = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(faces >> shift & 0xFF);
  bytes.resize(size, 0);
  return bytes;
}

TEST(CollectionHeaderTest, FitsWhenTheFileHasRoomForEveryFaceClaimed) {
  struct Case {
    std::uint32_t faces;
    std::size_t size;
    bool fits;
  };
  const Case cases[] = {
      {1, 32, true},
      {2, 64, true},
      {3, 100, true},
      {0, 64, false},
      {1, 31, false},
      {2, 63, false},
      {0xFFFFFFFF, 4096, false},
      {0x08000000, 1 << 20, false},
      {1, 11, false},  // cut inside the face count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces << " faces in " << c.size << " bytes");
    EXPECT_EQ(collectionHeaderFits(collectionClaiming(c.faces, c.size)), c.fits);
  }
}

}  // namespace
}  // namespace vlet::fontset
