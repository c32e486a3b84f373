// Any request path and query against the signature check: it must give one of its four answers,
// accept a query that carries the true signature of a fresh timestamp, and accept nothing else.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/query_string.h"
#include "signature/signature.h"

namespace {

using vlet::fuzz::check;

const vlet::SignKey kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

bool isFresh(std::int64_t timestamp, std::int64_t now) {
  if (timestamp == 0) return false;
  // Both in range, so the difference is computed without overflow in 128 bits.
  const __int128 difference = static_cast<__int128>(now) - timestamp;
  return difference >= -vlet::kSignWindowSeconds && difference <= vlet::kSignWindowSeconds;
}

}  // namespace

// The input: a byte whose lowest bit asks for the true signature to be put first in the query,
// eight bytes of the clock (big-endian), then the path up to the first NUL and the raw query.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const bool signHere = (data[0] & 1) != 0;
  std::uint64_t clock = 0;
  for (std::size_t i = 1; i < 9; ++i) clock = clock << 8 | data[i];
  const auto now = static_cast<std::int64_t>(clock);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
  const std::size_t nul = std::min(rest.find('\0'), rest.size());
  vlet::http::Request request;
  request.method = "GET";
  request.path = std::string(rest.substr(0, nul));
  request.rawQuery = std::string(rest.substr(std::min(nul + 1, rest.size())));

  const vlet::http::Query query = vlet::http::Query::parse(request.rawQuery);
  const std::int64_t timestamp = vlet::parseTimestamp(query.get("t"));
  const std::string random = query.get("r");
  const std::string truth =
      vlet::computeSignature(request.path + std::to_string(timestamp) + random, kKey);
  check(truth.size() == 64, "the true signature is 64 hexadecimal digits");
  // A pair put first wins over any later pair of the same name, and leaves the others as
  // they were.
  if (signHere) request.rawQuery = "s=" + truth + "&" + request.rawQuery;

  const vlet::Result<void> answer =
      vlet::verifySignature(request, {.key = kKey, .now = [now] { return now; }});
  const bool shouldPass =
      isFresh(timestamp, now) && !random.empty() &&
      (signHere || vlet::http::Query::parse(request.rawQuery).get("s") == truth);
  check(answer.has_value() == shouldPass, "accepted exactly when fresh, random and truly signed");
  if (answer) return 0;
  const std::string& text = answer.error().text;
  check(text == "time wrong" || text == "rand wrong" || text == "sign wrong",
        "a refusal is one of the three texts");
  return 0;
}
