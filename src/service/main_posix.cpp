// vlet: serves the fonts installed on this computer to web pages on the same machine.
#include <cstddef>
#include <span>

#include "service/startup.h"

int main(int argc, char** argv) {
  // A program may be started with no arguments at all, not even its name.
  std::span<const char* const> arguments(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
  return vlet::runService(arguments.empty() ? arguments : arguments.subspan(1));
}
