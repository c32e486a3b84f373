// vlet: serves the fonts installed on this computer to web pages on the same machine.
#include <cstddef>
#include <span>

#include "base/mapped_file_posix.h"
#include "http/file_sender_posix.h"
#include "service/startup.h"

int main(int argc, char** argv) {
  // Settings of the whole process, made before any thread starts: a client that hangs up
  // mid-download costs a failed send, a font file shrinking under a read costs that read.
  vlet::http::ignoreBrokenPipe();
  vlet::installBusErrorHandler();
  // A program may be started with no arguments at all, not even its name.
  std::span<const char* const> arguments(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
  return vlet::runService(arguments.empty() ? arguments : arguments.subspan(1));
}
