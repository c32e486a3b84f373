#include "client/key_source.h"

#include "client/key_location_host.h"
#include "signature/sign_key.h"

namespace vlet::client {

Result<KeyOrigin> locateKey(const KeyEnvironment& environment,
                            const std::optional<std::string>& keyFileOption) {
  if (isSet(environment.signKey))
    return KeyOrigin{std::string(kSignKeyVariable), environment.signKey};
  if (keyFileOption) return KeyOrigin{*keyFileOption, std::nullopt};
  auto file = serviceKeyFile(environment);
  if (!file) return propagate(file);
  return KeyOrigin{std::move(*file), std::nullopt};
}

Result<SignKey> readKey(const KeyOrigin& origin) {
  if (origin.variableText) return parseSignKey(*origin.variableText, origin.name);
  return readSignKeyFile(origin.name);
}

}  // namespace vlet::client
