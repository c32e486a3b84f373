#include "client/key_source.h"

#include <cstdint>

#include "base/file.h"
#include "signature/sign_key.h"

namespace vlet::client {
namespace {

// The service's own bound on its key file: the digits, a line feed and some room. A larger
// file holds no key and is not read to its end.
constexpr std::uint64_t kMaxKeyFileBytes = 40;

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

Result<KeyOrigin> locateKey(const KeyEnvironment& environment,
                            const std::optional<std::string>& keyFileOption) {
  if (isSet(environment.signKey))
    return KeyOrigin{std::string(kSignKeyVariable), environment.signKey};
  if (keyFileOption) return KeyOrigin{*keyFileOption, std::nullopt};
  const std::string tail = "/vlet/" + std::string(kSignKeyFile);
  if (isSet(environment.stateHome) && environment.stateHome->starts_with('/'))
    return KeyOrigin{*environment.stateHome + tail, std::nullopt};
  if (isSet(environment.home))
    return KeyOrigin{*environment.home + "/.local/state" + tail, std::nullopt};
  return fail("find key file: HOME is not set");
}

Result<SignKey> readKey(const KeyOrigin& origin) {
  if (origin.variableText) return parseSignKey(*origin.variableText, origin.name);
  auto text = readWholeFile(origin.name, kMaxKeyFileBytes);
  if (!text) return std::unexpected(text.error());
  std::string_view digits = *text;
  if (digits.ends_with('\n')) digits.remove_suffix(1);
  return parseSignKey(digits, origin.name);
}

}  // namespace vlet::client
