// The "/font/hello?n=NONCE" endpoint: proves to a client that the program answering on this
// port holds the key, so that a client never takes a program that merely imitates the
// service's refusals for the service.
#pragma once

#include "http/message.h"
#include "signature/signature_digest.h"

namespace vlet {

// Answers the proof of request.localPort and the nonce `n` (computeHelloProof) as a JSON
// string with the common headers; an empty or missing `n`, or one longer than
// kMaxHelloNonce bytes, gets the error form.
void proveHello(http::Response& response, const http::Request& request, const SignKey& key);

}  // namespace vlet
