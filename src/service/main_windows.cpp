// vlet: serves the fonts installed on this computer to web pages on the same machine. Built
// for the GUI subsystem, so that starting it opens no console window; what it writes still
// reaches a parent that handed it standard output and error. Windows gives the arguments in
// UTF-16; the service reads them as UTF-8 like all its text. Nobody sees a windowless
// program's standard error, so every line written there is also kept in vlet.log.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "service/error_log.h"
#include "service/error_log_windows.h"
#include "service/startup.h"

namespace {

// Bytes as written: the C runtime's text mode would put a carriage return before each line
// feed. Only a stream that leads somewhere is set: started from the desktop the service has
// none, and _setmode on a descriptor that is not open is an invalid parameter, which the C
// runtime may answer by ending the program.
void writeBytesAsTheyAre(std::FILE* stream, DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::_fileno(stream) < 0) return;
  ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  writeBytesAsTheyAre(stdout, STD_OUTPUT_HANDLE);
  writeBytesAsTheyAre(stderr, STD_ERROR_HANDLE);
  const vlet::StreamLogCopy errorLog(std::cerr, vlet::errorLogCandidates());
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(vlet::toUtf8(argv[i]));
  std::vector<const char*> arguments;
  for (const auto& text : texts) arguments.push_back(text.c_str());
  return vlet::runService(arguments);
}
