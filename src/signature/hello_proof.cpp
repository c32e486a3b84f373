#include "signature/hello_proof.h"

namespace vlet {

std::string computeHelloProof(std::uint16_t port, std::string_view nonce, const SignKey& key) {
  std::string text = "vlet hello " + std::to_string(port) + " ";
  text.append(nonce);
  return computeSignature(text, key);
}

}  // namespace vlet
