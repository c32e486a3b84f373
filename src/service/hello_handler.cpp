#include "service/hello_handler.h"

#include <string>

#include "font_records/json_string.h"
#include "http/query_string.h"
#include "service/response_forms.h"
#include "signature/hello_proof.h"

namespace vlet {

void proveHello(http::Response& response, const http::Request& request, const SignKey& key) {
  const std::string nonce = http::Query::parse(request.rawQuery).get("n");
  if (nonce.empty()) return writeError(response, "nonce can not be empty");
  if (nonce.size() > kMaxHelloNonce)
    return writeError(response, "nonce longer than " + std::to_string(kMaxHelloNonce) + " bytes");

  std::string proof = computeHelloProof(request.localPort, nonce, key);
  if (proof.empty()) return writeError(response, "prove hello: cannot compute the digest");

  addCommonHeaders(response);
  response.set("Content-Type", kJsonContentType);
  response.body = records::jsonString(proof);
}

}  // namespace vlet
