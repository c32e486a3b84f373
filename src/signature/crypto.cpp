// What the request signature's cryptography does the same way on every host.
#include "signature/crypto.h"

namespace vlet {

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // Only the length may show; every signature has the same, known length anyway.
  if (a.size() != b.size()) return false;
  // Every byte is compared whatever the ones before gave: the volatile accumulator keeps the
  // compiler from ending the loop at the first difference.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace vlet
