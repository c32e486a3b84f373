// The key of the service the installer sets up: in its working folder, %LOCALAPPDATA%\vlet.
#include "client/key_location_host.h"
#include "signature/sign_key.h"

namespace vlet::client {

Result<std::string> serviceKeyFile(const KeyEnvironment& environment) {
  if (!isSet(environment.localAppData)) return fail("find key file: LOCALAPPDATA is not set");
  return *environment.localAppData + "\\vlet\\" + std::string(kSignKeyFile);
}

std::string_view serviceKeyFileText() {
  return "%LOCALAPPDATA%\\vlet\\vlet.key, where the service the installer set up\n"
         "keeps it.";
}

}  // namespace vlet::client
