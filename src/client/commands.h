// The client's commands: each loads the key, finds the service, signs what it sends and
// prints what came back. Results go to standard output, messages to standard error.
#pragma once

#include <span>
#include <string>

#include "client/key_source.h"

namespace vlet::client {

struct ClientEnvironment {
  KeyEnvironment key;
  bool errorIsTerminal = false;  // whether a progress bar on standard error is seen
};

// Runs the command line (the arguments after the program's name) and returns the exit
// status: 0 on success, 1 on any failure (one line "vlet-client: ..." on standard error; for
// `status`, anything short of a service that accepts our requests), 2 on bad usage (the
// mistake and the usage on standard error).
int runClient(std::span<const std::string> arguments, const ClientEnvironment& environment);

}  // namespace vlet::client
