// What the client's command line asks for, read before anything touches the network or the
// key, so that a mistyped command costs nothing and says exactly what was wrong.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vlet::client {

enum class Command { kHelp, kVersion, kStatus, kList, kFile, kUrl, kWatch };

struct Arguments {
  Command command = Command::kHelp;
  std::optional<std::string> keyFile;                           // --key-file PATH
  bool json = false;                                            // list --json
  std::string fontName;                                         // file NAME
  std::string output;                                           // file -o FILE
  std::string urlPath;                                          // url PATH
  std::vector<std::pair<std::string, std::string>> parameters;  // url NAME=VALUE...
};

// Reads the arguments after the program's name. Options may stand anywhere; "--" ends them.
// `--help` and `--version` win over everything else. Fails with one line that names the
// mistake ("unknown command 'x'", "file: missing -o FILE"); the caller prints it with the
// usage.
[[nodiscard]] Result<Arguments> parseArguments(std::span<const std::string> arguments);

// The usage text, ending in a line feed.
std::string usageText();

}  // namespace vlet::client
