#include "client/signed_url.h"

#include <gtest/gtest.h>

#include "http/query_string.h"
#include "signature/signature.h"

namespace vlet::client {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;

SignKey testKey() {
  SignKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(0x30 + i);
  return key;
}

TEST(PercentEncode, UnreservedStayEverythingElseEscaped) {
  struct Case {
    std::string text;
    Slashes slashes;
    std::string encoded;
  };
  const Case cases[] = {
      {"AZaz09-._~", Slashes::kEncode, "AZaz09-._~"},
      {"a b+c&d=e;f#g?h%i", Slashes::kEncode, "a%20b%2Bc%26d%3De%3Bf%23g%3Fh%25i"},
      {"/font/file", Slashes::kEncode, "%2Ffont%2Ffile"},
      {"/font/my file", Slashes::kKeep, "/font/my%20file"},
      {"Å\x01\xff", Slashes::kEncode, "%C3%85%01%FF"},
      {"", Slashes::kEncode, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percentEncode(c.text, c.slashes), c.encoded);
  }
}

// The URLs we build are judged by the service's own query reader and signature check: what
// it decodes must be what we meant, and the signature must pass.
TEST(SignedTarget, TheServiceReadsBackWhatWasSigned) {
  struct Case {
    std::string path;
    QueryParameters parameters;
  };
  const Case cases[] = {
      {"/font/version", {}},
      {"/font/file", {{"fn", "Sans Bold+Italic & Co=1;2%.ttf"}}},
      {"/font/file", {{"fn", "/usr/share/fonts/Å.ttf"}, {"extra", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto target = signedTarget(c.path, c.parameters, testKey(), kNow, "r4nd");
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->starts_with(c.path + "?t=1700000000&r=r4nd&s=")) << *target;
    const std::string rawQuery = target->substr(target->find('?') + 1);
    const http::Query query = http::Query::parse(rawQuery);
    for (const auto& [name, value] : c.parameters) EXPECT_EQ(query.get(name), value);

    const SignContext atNow{testKey(), [] { return kNow; }};
    EXPECT_TRUE(verifySignature({"GET", c.path, rawQuery}, atNow));
    // Another path, or another key, must not pass with the same query.
    EXPECT_FALSE(verifySignature({"GET", c.path + "x", rawQuery}, atNow));
    SignKey otherKey = testKey();
    otherKey[0] ^= 1;
    EXPECT_FALSE(verifySignature({"GET", c.path, rawQuery}, {otherKey, [] { return kNow; }}));
  }
}

TEST(FreshRandomText, SixteenHexDigitsEachTime) {
  auto first = freshRandomText();
  auto second = freshRandomText();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 16u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace vlet::client
