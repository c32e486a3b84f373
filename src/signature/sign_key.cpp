#include "signature/sign_key.h"

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/file.h"
#include "base/hex.h"
#include "signature/crypto.h"

namespace vlet {
namespace {

// The key's 32 digits and a line feed, with some room: a file any longer holds no key, so it
// is not read to its end (a huge file would take memory and time for nothing).
constexpr std::uint64_t kMaxKeyFileBytes = 40;

Result<SignKey> createKeyFile(const std::string& keyFile) {
  SignKey key{};
  if (auto drawn = fillSecureRandom(key); !drawn)
    return std::unexpected(drawn.error().withContext("create " + keyFile));
  std::string text = toLowerHex(key) + "\n";
  // Complete or absent: a crash or a full disk must never leave a key file that stops every
  // later start.
  if (auto created = createCompleteFile(keyFile, std::as_bytes(std::span(text))); !created)
    return propagate(created);
  return key;
}

// The key file's text: the digits and an optional final line end, a line feed or the CR LF
// that Windows editors write.
Result<SignKey> parseKeyFileText(std::string_view text, const std::string& keyFile) {
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  return parseSignKey(text, keyFile);
}

}  // namespace

Result<SignKey> parseSignKey(std::string_view hex, std::string_view what) {
  SignKey key{};
  auto malformed = fail(std::string(what) + ": expected 32 hexadecimal digits");
  if (hex.size() != key.size() * 2) return malformed;
  for (std::size_t i = 0; i < key.size(); ++i) {
    int high = hexDigitValue(hex[2 * i]);
    int low = hexDigitValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return malformed;
    key[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return key;
}

Result<SignKey> loadSignKey(std::optional<std::string_view> fromEnvironment,
                            const std::string& keyFile) {
  if (fromEnvironment && !fromEnvironment->empty())
    return parseSignKey(*fromEnvironment, kSignKeyVariable);

  auto text = readWholeFile(keyFile, kMaxKeyFileBytes);
  if (!text) {
    std::error_code ec;
    // A key file that is there but cannot be read is an error, never a reason to replace it.
    // The path is UTF-8 text, which a plain std::string would not be taken for on Windows.
    const std::filesystem::path path(std::u8string(keyFile.begin(), keyFile.end()));
    if (std::filesystem::exists(path, ec) || ec) return propagate(text);
    auto created = createKeyFile(keyFile);
    if (created) return created;
    // Another start may have created it between our read and our create: read it again.
    text = readWholeFile(keyFile, kMaxKeyFileBytes);
    if (!text) return propagate(created);
  }
  return parseKeyFileText(*text, keyFile);
}

Result<SignKey> readSignKeyFile(const std::string& keyFile) {
  auto text = readWholeFile(keyFile, kMaxKeyFileBytes);
  if (!text) return propagate(text);
  return parseKeyFileText(*text, keyFile);
}

}  // namespace vlet
