// vlet-client on Windows: takes the arguments and the environment in UTF-16 and hands them on
// as UTF-8, finds the key where the installer's service keeps it (%LOCALAPPDATA%\vlet), and
// writes its output byte for byte as on other hosts, UTF-8 also on the console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "client/commands.h"
#include "client/interruption.h"

namespace {

std::optional<std::string> variable(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  if (value == nullptr) return std::nullopt;
  return vlet::toUtf8(value);
}

// The console shows our UTF-8 text as such while the client runs; its own code page comes
// back at the end.
class ConsoleInUtf8 {
 public:
  ConsoleInUtf8() : previous_(::GetConsoleOutputCP()) {
    if (previous_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleInUtf8() {
    if (previous_ != 0) ::SetConsoleOutputCP(previous_);
  }
  ConsoleInUtf8(const ConsoleInUtf8&) = delete;
  ConsoleInUtf8& operator=(const ConsoleInUtf8&) = delete;

 private:
  UINT previous_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A font written to standard output must arrive unchanged, and lines end in a line feed
  // alone as on every host: no text mode.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const ConsoleInUtf8 console;
  // Our own failures are values; this only catches what the libraries may still throw,
  // such as running out of memory, so that nothing ends the program without a message.
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(vlet::toUtf8(argv[i]));
    vlet::client::ClientEnvironment environment;
    environment.key.signKey = variable(L"VLET_SIGN_KEY");
    environment.key.localAppData = variable(L"LOCALAPPDATA");
    environment.errorIsTerminal = ::_isatty(::_fileno(stderr)) != 0;
    vlet::client::installInterruptionHandlers();
    return vlet::client::runClient(arguments, environment);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vlet-client: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "vlet-client: unexpected failure\n");
  }
  return 1;
}
