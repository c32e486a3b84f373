#include "client/key_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace vlet::client {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff";

TEST(LocateKey, FirstPlaceThatIsSetWins) {
  struct Case {
    std::string name;
    KeyEnvironment environment;
    std::optional<std::string> option;
    std::string expected;  // the origin's name, or the error
  };
  const Case cases[] = {
      {"variable over all", {kKeyHex, "/state", "/home/u"}, "/opt/k", "VLET_SIGN_KEY"},
      {"empty variable passes", {"", "/state", "/home/u"}, "/opt/k", "/opt/k"},
      {"option over the unit's file", {std::nullopt, "/state", "/home/u"}, "/opt/k", "/opt/k"},
      {"state home", {std::nullopt, "/state", "/home/u"}, std::nullopt, "/state/vlet/vlet.key"},
      {"empty state home",
       {std::nullopt, "", "/home/u"},
       std::nullopt,
       "/home/u/.local/state/vlet/vlet.key"},
      {"relative state home",
       {std::nullopt, "state", "/home/u"},
       std::nullopt,
       "/home/u/.local/state/vlet/vlet.key"},
      {"nowhere",
       {std::nullopt, std::nullopt, std::nullopt},
       std::nullopt,
       "find key file: HOME is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto origin = locateKey(c.environment, c.option);
    EXPECT_EQ(origin ? origin->name : origin.error().text, c.expected);
  }
}

TEST(ReadKey, FromTheVariableOrAFile) {
  const testkit::TempDir temp("client-key");
  const fs::path& dir = temp.path();
  auto write = [&](const std::string& name, const std::string& text) {
    return temp.write(name, text).string();
  };
  const std::string upper = "00112233445566778899AABBCCDDEEFF";
  struct Case {
    std::string name;
    KeyOrigin origin;
    std::string expected;  // "ok" or the error
  };
  const Case cases[] = {
      {"variable", {"VLET_SIGN_KEY", kKeyHex}, "ok"},
      {"variable of either case", {"VLET_SIGN_KEY", upper}, "ok"},
      {"file", {write("plain", kKeyHex), std::nullopt}, "ok"},
      {"file with line feed", {write("newline", std::string(kKeyHex) + "\n"), std::nullopt}, "ok"},
      {"short variable",
       {"VLET_SIGN_KEY", "0011"},
       "VLET_SIGN_KEY: expected 32 hexadecimal digits"},
      {"two line feeds",
       {write("two", std::string(kKeyHex) + "\n\n"), std::nullopt},
       (dir / "two").string() + ": expected 32 hexadecimal digits"},
      {"not hex",
       {write("nothex", std::string(kKeyHex).replace(0, 1, "g")), std::nullopt},
       (dir / "nothex").string() + ": expected 32 hexadecimal digits"},
      {"missing",
       {(dir / "absent").string(), std::nullopt},
       "open " + (dir / "absent").string() + ": No such file or directory"},
      {"large",
       {write("large", std::string(4096, 'a')), std::nullopt},
       "read " + (dir / "large").string() + ": larger than 40 bytes"},
  };
  SignKey expected{};
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<unsigned char>(i * 0x11);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = readKey(c.origin);
    EXPECT_EQ(key ? "ok" : key.error().text, c.expected);
    if (key) {
      EXPECT_EQ(*key, expected);
    }
  }
}

}  // namespace
}  // namespace vlet::client
