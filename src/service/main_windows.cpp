// vlet: serves the fonts installed on this computer to web pages on the same machine. Built
// for the GUI subsystem, so that starting it opens no console window; what it writes still
// reaches a parent that handed it standard output and error. Windows gives the arguments in
// UTF-16; the service reads them as UTF-8 like all its text.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "service/startup.h"

int wmain(int argc, wchar_t** argv) {
  // Bytes as written: the C runtime's text mode would put a carriage return before each line
  // feed of the service's one line.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(vlet::toUtf8(argv[i]));
  std::vector<const char*> arguments;
  for (const auto& text : texts) arguments.push_back(text.c_str());
  return vlet::runService(arguments);
}
