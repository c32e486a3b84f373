#include "service/command_line.h"

#include <string>

#include "service/startup.h"
#include "signature/sign_key.h"

namespace vlet {

Invocation parseCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return Invocation::kServe;
  if (arguments.size() > 1) return Invocation::kMistake;
  const std::string_view only = arguments.front();
  if (only == "--help") return Invocation::kHelp;
  if (only == "--version") return Invocation::kVersion;
  return Invocation::kMistake;
}

std::string usageText(const std::vector<std::string>& fontDirectories) {
  std::string text =
      "Usage: vlet [--help | --version]\n"
      "\n"
      "Serves the fonts installed on this computer to web pages on the same machine. It\n"
      "listens on " +
      std::string(kListenHost) + ", on the first free port of " + portList() +
      ",\n"
      "and answers signed requests for the list of installed fonts (/font/list), the bytes\n"
      "of one font file (/font/file?fn=NAME) and its version (/font/version); to clients,\n"
      "it proves that it holds the key for the port they ask (/font/hello?n=NONCE).\n"
      "\n"
      "It keeps its lock file " +
      kLockFileName + " and its key file " + std::string(kSignKeyFile) +
      " in the directory it is started\n"
      "from; one instance serves per directory. Fonts are read afresh on every request from:\n";
  for (const auto& directory : fontDirectories) text += "  " + directory + "\n";
  text +=
      "\n"
      "Environment:\n"
      "  " +
      std::string(kSignKeyVariable) +
      "   the signing key as 32 hexadecimal digits, used instead of the key file\n"
      "  windir          the system fonts are in its Fonts folder\n"
      "  localappdata    the user's fonts are in its Microsoft/Windows/Fonts folder\n";
  return text;
}

std::string versionText(std::string_view version) { return "vlet " + std::string(version) + "\n"; }

}  // namespace vlet
