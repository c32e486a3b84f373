// The key of the service installed as a user unit: in its state folder.
#include "client/key_location_host.h"
#include "signature/sign_key.h"

namespace vlet::client {

Result<std::string> serviceKeyFile(const KeyEnvironment& environment) {
  const std::string tail = "/vlet/" + std::string(kSignKeyFile);
  if (isSet(environment.stateHome) && environment.stateHome->starts_with('/'))
    return *environment.stateHome + tail;
  if (isSet(environment.home)) return *environment.home + "/.local/state" + tail;
  return fail("find key file: HOME is not set");
}

std::string_view serviceKeyFileText() {
  return "${XDG_STATE_HOME:-$HOME/.local/state}/vlet/vlet.key, where the service installed\n"
         "as a user unit keeps it.";
}

}  // namespace vlet::client
