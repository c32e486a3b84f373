// Where the request-signing key comes from: the environment, else a key file beside the
// lock file, created with a fresh random key on first start. The key is never printed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "signature/signature_digest.h"

namespace vlet {

inline constexpr std::string_view kSignKeyVariable = "VLET_SIGN_KEY";
inline constexpr std::string_view kSignKeyFile = "vlet.key";

// Parses exactly 32 hexadecimal digits (either case). Fails with
// "<what>: expected 32 hexadecimal digits"; the text never contains the key.
[[nodiscard]] Result<SignKey> parseSignKey(std::string_view hex, std::string_view what);

// The key from an existing key file, read as loadSignKey reads it, never created: for clients
// of the service that use its key.
[[nodiscard]] Result<SignKey> readSignKeyFile(const std::string& keyFile);

// The key from `fromEnvironment` when it is set and not empty; else from `keyFile`, which
// holds 32 lower-case hexadecimal digits and an optional final line feed or CR LF. A missing
// key file is created exclusively, readable and writable by its owner alone (permission 0600,
// or an access list of the owner alone on Windows), with a key from the secure random source.
[[nodiscard]] Result<SignKey> loadSignKey(std::optional<std::string_view> fromEnvironment,
                                          const std::string& keyFile);

// Whether users besides the key file's owner may read it, and so sign requests: on POSIX a
// read permission for its group or for others; on Windows an access list that lets read
// anybody but the user running this process, SYSTEM and the administrators (who may read any
// file anyway). A file that cannot be examined counts as not readable by others.
[[nodiscard]] bool othersMayRead(const std::string& keyFile);

}  // namespace vlet
