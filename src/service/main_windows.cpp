// vlet: serves the fonts installed on this computer to web pages on the same machine. Built
// for the GUI subsystem, so that starting it opens no console window; what it writes still
// reaches a parent that handed it standard output and error. Windows gives the arguments in
// UTF-16; the service reads them as UTF-8 like all its text.
#include <span>
#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "service/startup.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(vlet::toUtf8(argv[i]));
  std::vector<const char*> arguments;
  for (const auto& text : texts) arguments.push_back(text.c_str());
  return vlet::runService(arguments);
}
