#include "signature/crypto.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "signature/signature_digest.h"

namespace vlet {
namespace {

std::vector<unsigned char> repeated(unsigned char byte, std::size_t count) {
  return std::vector<unsigned char>(count, byte);
}

std::vector<unsigned char> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<unsigned char> counting(unsigned char first, unsigned char last) {
  std::vector<unsigned char> out;
  for (unsigned value = first; value <= last; ++value)
    out.push_back(static_cast<unsigned char>(value));
  return out;
}

std::string textOf(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// RFC 4231, section 4: the HMAC-SHA-256 results of its seven test cases. Case 5 publishes
// only the first 128 bits of the output, so it is compared as a prefix.
TEST(HmacSha256, Rfc4231Vectors) {
  struct Case {
    const char* name;
    std::vector<unsigned char> key;
    std::string data;
    std::string expected;
  };
  const std::string largerKeyData =
      "This is a test using a larger than block-size key and a larger than block-size data. "
      "The key needs to be hashed before being used by the HMAC algorithm.";
  const Case cases[] = {
      {"1", repeated(0x0b, 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2 short key", bytesOf("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", repeated(0xaa, 20), textOf(repeated(0xdd, 50)),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", counting(0x01, 0x19), textOf(repeated(0xcd, 50)),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"5 truncated", repeated(0x0c, 20), "Test With Truncation",
       "a3b6167473100ee06e0c796c2955552b"},
      {"6 key larger than a block", repeated(0xaa, 131),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7 key and data larger than a block", repeated(0xaa, 131), largerKeyData,
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto digest = hmacSha256(c.key, c.data);
    ASSERT_TRUE(digest.has_value()) << digest.error().text;
    EXPECT_EQ(toLowerHex(*digest).substr(0, c.expected.size()), c.expected);
  }
}

// Each thread keeps one context keyed with the last key it saw: a call under another key, on
// the same thread, must be computed under that key and not the one before. The empty key (a
// span that may hold a null pointer) must replace a key too, and a key that only extends the
// one before must not be taken for it.
TEST(HmacSha256, FollowsEveryChangeOfKeyOnOneThread) {
  struct Case {
    const char* name;
    std::vector<unsigned char> key;
    std::string data;
    std::string expected;
  };
  const Case cases[] = {
      {"rfc 4231 case 1", repeated(0x0b, 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"rfc 4231 case 2", bytesOf("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"empty key", {}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      {"rfc 4231 case 2 again", bytesOf("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"rfc 4231 case 1 key, one byte shorter", repeated(0x0b, 19), "Hi There",
       "6f34c39f65122a260432cec53fc435a90ac628609c3a3986c7ae80f9df8dd5b7"},
      {"rfc 4231 case 1 again", repeated(0x0b, 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto digest = hmacSha256(c.key, c.data);
    ASSERT_TRUE(digest.has_value()) << digest.error().text;
    EXPECT_EQ(toLowerHex(*digest), c.expected);
  }
}

// Threads keep contexts of their own: two threads signing under two keys at once each get
// their own key's digest on every call.
TEST(HmacSha256, ThreadsUnderDifferentKeysKeepTheirOwn) {
  struct Signer {
    std::vector<unsigned char> key;
    std::string data;
    std::string expected;
    int mismatches = 0;
  };
  Signer signers[] = {
      {repeated(0x0b, 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {bytesOf("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
  };
  constexpr int kCalls = 2000;
  {
    std::vector<std::jthread> threads;
    for (auto& signer : signers) {
      threads.emplace_back([&signer] {
        for (int i = 0; i < kCalls; ++i) {
          auto digest = hmacSha256(signer.key, signer.data);
          if (!digest || toLowerHex(*digest) != signer.expected) ++signer.mismatches;
        }
      });
    }
  }
  for (const auto& signer : signers) EXPECT_EQ(signer.mismatches, 0) << signer.expected;
}

TEST(EqualInConstantTime, SameBytesAndLengthOnly) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"xbc", "abc", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"", "a", false},
      {std::string_view("a\0b", 3), std::string_view("a\0c", 3), false},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3), true},
      // Compared a word at a time, then byte by byte: a difference in the first word, a later
      // word, the last word and the bytes after the last whole word.
      {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef", true},
      {"0123456789abcdef0123456789abcdef", "1123456789abcdef0123456789abcdef", false},
      {"0123456789abcdef0123456789abcdef", "0123456789abcdeg0123456789abcdef", false},
      {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdeF", false},
      {"0123456789abcdef0123456789abcdef!?", "0123456789abcdef0123456789abcdef!?", true},
      {"0123456789abcdef0123456789abcdef!?", "0123456789abcdef0123456789abcdef!!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.a)) + " " +
                 testing::PrintToString(std::string(c.b)));
    EXPECT_EQ(equalInConstantTime(c.a, c.b), c.equal);
  }
}

// Two draws of 32 bytes are equal with a chance of 2^-256: equal draws mean no random source.
TEST(FillSecureRandom, FillsEveryByteAnew) {
  std::array<unsigned char, 32> first{}, second{};
  ASSERT_TRUE(fillSecureRandom(first));
  ASSERT_TRUE(fillSecureRandom(second));
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<unsigned char, 32>{}));
}

}  // namespace
}  // namespace vlet
