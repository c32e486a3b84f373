// What the request signature's cryptography does the same way on every host.
#include "signature/crypto.h"

#include <cstdint>
#include <cstring>

namespace vlet {

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // Only the length may show; every signature has the same, known length anyway.
  if (a.size() != b.size()) return false;
  // Every byte is compared whatever the ones before gave: the volatile accumulator keeps the
  // compiler from ending the loop at the first difference. Eight bytes at a time, since every
  // request is checked; the bytes past the last whole word one by one.
  volatile std::uint64_t difference = 0;
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= a.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    difference = difference | (x ^ y);
  }
  for (; i < a.size(); ++i) difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace vlet
