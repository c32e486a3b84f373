// Builds the query a well-behaved client sends: t, r and s for a path at a given time.
#pragma once

#include <cstdint>
#include <string>

#include "signature/signature_digest.h"

namespace vlet::testing_support {

inline std::string signedQuery(const std::string& path, const SignKey& key, std::int64_t now,
                               const std::string& random = "k3j9") {
  std::string t = std::to_string(now);
  return "t=" + t + "&r=" + random + "&s=" + computeSignature(path + t + random, key);
}

}  // namespace vlet::testing_support
