#include "client/key_source.h"

#include "signature/sign_key.h"

namespace vlet::client {
namespace {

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
  return readSignKeyFile(origin.name);
}

}  // namespace vlet::client
