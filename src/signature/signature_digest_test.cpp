#include "signature/signature_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlet {
namespace {

TEST(computeSignature, SixteenByteKeyGivesLowerCaseHex) {
  SignKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i);
  // Reference computed with `openssl dgst -sha256 -mac HMAC -macopt hexkey:000102...0f`.
  EXPECT_EQ(computeSignature("/font/version1700000000k3j9", key),
            "765257950340b09c91bb284620c9d435644967d06cb0adcddbc3c2ca31558f65");
}

TEST(ToLowerHex, TwoDigitsPerByteMostSignificantFirst) {
  const std::vector<unsigned char> bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(toLowerHex(bytes), "000fa0ff");
}

}  // namespace
}  // namespace vlet
