#include "service/signkey.h"

#include <openssl/rand.h>

#include <filesystem>
#include <span>

#include "base/file.h"
#include "base/hex.h"

namespace vlet {
namespace {

Result<lib::SignKey> createKeyFile(const std::string& keyFile) {
  lib::SignKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    return fail("create " + keyFile + ": no secure random bytes available");
  auto file = File::createNew(keyFile);
  if (!file) return std::unexpected(file.error());
  std::string text = lib::toLowerHex(key) + "\n";
  auto written = file->writeAll(std::as_bytes(std::span(text)));
  if (!written) return fail("write " + keyFile + ": " + written.error().text);
  return key;
}

}  // namespace

Result<lib::SignKey> parseSignKey(std::string_view hex, std::string_view what) {
  lib::SignKey key{};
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

Result<lib::SignKey> loadSignKey(std::optional<std::string_view> fromEnvironment,
                                 const std::string& keyFile) {
  if (fromEnvironment && !fromEnvironment->empty())
    return parseSignKey(*fromEnvironment, kSignKeyVariable);

  auto text = readWholeFile(keyFile);
  if (!text) {
    std::error_code ec;
    // A key file that is there but cannot be read is an error, never a reason to replace it.
    if (std::filesystem::exists(keyFile, ec) || ec) return std::unexpected(text.error());
    auto created = createKeyFile(keyFile);
    if (created) return created;
    // Another start may have created it between our read and our create: read it again.
    text = readWholeFile(keyFile);
    if (!text) return std::unexpected(created.error());
  }
  std::string_view digits = *text;
  if (digits.ends_with('\n')) digits.remove_suffix(1);
  return parseSignKey(digits, keyFile);
}

}  // namespace vlet
