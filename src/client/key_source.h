// Where the client finds the key it signs with: the same variable the service reads, a file
// named on the command line, or the key file of the service installed as a user unit. The
// key's text is never part of any message.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "signature/signature_digest.h"

namespace vlet::client {

// The environment variables that decide where the key is; unset variables are empty.
struct KeyEnvironment {
  std::optional<std::string> signKey;    // VLET_SIGN_KEY
  std::optional<std::string> stateHome;  // XDG_STATE_HOME
  std::optional<std::string> home;       // HOME
  // LOCALAPPDATA, read on Windows
  std::optional<std::string> localAppData = std::nullopt;
};

// Where the key was found: `name` is "VLET_SIGN_KEY" or the key file's path, for messages;
// `variableText` holds the variable's value when the key comes from it.
struct KeyOrigin {
  std::string name;
  std::optional<std::string> variableText;
};

// VLET_SIGN_KEY when set and not empty; else `keyFileOption`; else where this host's service
// keeps its key. On POSIX hosts that is "$XDG_STATE_HOME/vlet/vlet.key" when XDG_STATE_HOME is
// an absolute path (the base directory rules ignore a relative one), else
// "$HOME/.local/state/vlet/vlet.key"; fails with "find key file: HOME is not set" when there is
// nowhere left to look. On Windows it is "%LOCALAPPDATA%\vlet\vlet.key", the installer's
// working folder; fails with "find key file: LOCALAPPDATA is not set".
[[nodiscard]] Result<KeyOrigin> locateKey(const KeyEnvironment& environment,
                                          const std::optional<std::string>& keyFileOption);

// Reads the key: 32 hexadecimal digits in the variable, or in the file with an optional final
// line feed. Fails with "VLET_SIGN_KEY: expected 32 hexadecimal digits", "<path>: expected 32
// hexadecimal digits" or the file's own error ("open <path>: No such file or directory").
[[nodiscard]] Result<SignKey> readKey(const KeyOrigin& origin);

}  // namespace vlet::client
