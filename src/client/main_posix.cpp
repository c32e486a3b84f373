// vlet-client: reads the environment and the command line and hands them to the commands.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "client/commands.h"
#include "client/interruption.h"

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  // Our own failures are values; this only catches what the libraries may still throw,
  // such as running out of memory, so that nothing ends the program without a message.
  try {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    vlet::client::ClientEnvironment environment;
    environment.key = {variable("VLET_SIGN_KEY"), variable("XDG_STATE_HOME"), variable("HOME")};
    environment.errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
    vlet::client::installInterruptionHandlers();
    return vlet::client::runClient(arguments, environment);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vlet-client: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "vlet-client: unexpected failure\n");
  }
  return 1;
}
