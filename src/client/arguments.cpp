#include "client/arguments.h"

#include <array>
#include <cstddef>
#include <string>

#include "client/key_location_host.h"
#include "release/release.h"

namespace vlet::client {
namespace {

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr std::array kCommands{
    CommandName{"status", Command::kStatus}, CommandName{"list", Command::kList},
    CommandName{"file", Command::kFile}, CommandName{"url", Command::kUrl},
    CommandName{"watch", Command::kWatch}};

// What the options said, before we know which command they belong to.
struct Options {
  bool help = false;
  bool version = false;
  bool json = false;
  std::optional<std::string> keyFile;
  std::optional<std::string> output;
};

// The parameters the signature itself puts into every query: one given again would either be
// ignored by the service or take the place of ours.
bool isSignatureParameter(std::string_view name) {
  return name == "t" || name == "r" || name == "s";
}

Result<void> checkStatus(const Options& options, const std::vector<std::string>& operands) {
  if (!operands.empty()) return fail("status: unexpected argument '" + operands.front() + "'");
  if (options.json) return fail("status: option '--json' belongs to 'list'");
  if (options.output) return fail("status: option '-o' belongs to 'file'");
  return {};
}

Result<void> checkList(const Options& options, const std::vector<std::string>& operands) {
  if (!operands.empty()) return fail("list: unexpected argument '" + operands.front() + "'");
  if (options.output) return fail("list: option '-o' belongs to 'file'");
  return {};
}

Result<void> checkWatch(const Options& options, const std::vector<std::string>& operands) {
  if (!operands.empty()) return fail("watch: unexpected argument '" + operands.front() + "'");
  if (options.json) return fail("watch: option '--json' belongs to 'list'");
  if (options.output) return fail("watch: option '-o' belongs to 'file'");
  return {};
}

Result<void> checkFile(const Options& options, const std::vector<std::string>& operands,
                       Arguments& arguments) {
  if (operands.empty() || operands.front().empty()) return fail("file: missing font NAME");
  if (operands.size() > 1) return fail("file: unexpected argument '" + operands[1] + "'");
  if (!options.output || options.output->empty()) return fail("file: missing -o FILE");
  if (options.json) return fail("file: option '--json' belongs to 'list'");
  arguments.fontName = operands.front();
  arguments.output = *options.output;
  return {};
}

Result<void> checkUrl(const Options& options, const std::vector<std::string>& operands,
                      Arguments& arguments) {
  if (operands.empty()) return fail("url: missing PATH");
  if (!operands.front().starts_with('/')) return fail("url: PATH must start with '/'");
  if (options.json) return fail("url: option '--json' belongs to 'list'");
  if (options.output) return fail("url: option '-o' belongs to 'file'");
  arguments.urlPath = operands.front();
  for (std::size_t i = 1; i < operands.size(); ++i) {
    const std::string& pair = operands[i];
    auto equals = pair.find('=');
    if (equals == std::string::npos || equals == 0)
      return fail("url: expected NAME=VALUE, got '" + pair + "'");
    std::string name = pair.substr(0, equals);
    if (isSignatureParameter(name))
      return fail("url: parameter '" + name + "' is set by the signature");
    arguments.parameters.emplace_back(std::move(name), pair.substr(equals + 1));
  }
  return {};
}

// Reads one option at arguments[i], taking its value from "--name=value" or the next
// argument; advances i past what it used.
Result<void> readOption(std::span<const std::string> arguments, std::size_t& i, Options& options) {
  const std::string& argument = arguments[i];
  auto equals = argument.find('=');
  std::string name = argument.substr(0, equals);
  std::optional<std::string> inlineValue;
  if (equals != std::string::npos && name.starts_with("--"))
    inlineValue = argument.substr(equals + 1);
  else
    name = argument;

  auto value = [&]() -> Result<std::string> {
    if (inlineValue) return *inlineValue;
    if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
    return arguments[++i];
  };
  auto flag = [&](bool& target) -> Result<void> {
    if (inlineValue) return fail("option '" + name + "' takes no value");
    target = true;
    return {};
  };

  if (name == "--help" || name == "-h") return flag(options.help);
  if (name == "--version") return flag(options.version);
  if (name == "--json") return flag(options.json);
  if (name == "--key-file" || name == "-o" || name == "--output") {
    auto text = value();
    if (!text) return propagate(text);
    (name == "--key-file" ? options.keyFile : options.output) = std::move(*text);
    return {};
  }
  return fail("unknown option '" + argument + "'");
}

std::optional<Command> findCommand(std::string_view name) {
  for (const auto& entry : kCommands)
    if (entry.name == name) return entry.command;
  return std::nullopt;
}

// The service's ports in their order, as "31248, 32496 and 34992".
std::string spokenPortList() {
  const auto& ports = release::kServicePorts;
  std::string list;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (i > 0) list += i + 1 == ports.size() ? " and " : ", ";
    list += std::to_string(ports[i]);
  }
  return list;
}

}  // namespace

Result<Arguments> parseArguments(std::span<const std::string> arguments) {
  Options options;
  std::optional<Command> command;
  std::string commandText;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.starts_with('-')) {
      if (auto read = readOption(arguments, i, options); !read) return propagate(read);
    } else if (!command && commandText.empty()) {
      commandText = argument;
      command = findCommand(argument);
    } else {
      operands.push_back(argument);
    }
  }

  Arguments result;
  result.keyFile = options.keyFile;
  result.json = options.json;
  if (options.help) return result;
  if (options.version) {
    result.command = Command::kVersion;
    return result;
  }
  if (commandText.empty()) return fail("missing command");
  if (!command) return fail("unknown command '" + commandText + "'");
  result.command = *command;

  Result<void> checked;
  switch (*command) {
    case Command::kStatus:
      checked = checkStatus(options, operands);
      break;
    case Command::kList:
      checked = checkList(options, operands);
      break;
    case Command::kFile:
      checked = checkFile(options, operands, result);
      break;
    case Command::kUrl:
      checked = checkUrl(options, operands, result);
      break;
    case Command::kWatch:
      checked = checkWatch(options, operands);
      break;
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  if (!checked) return propagate(checked);
  return result;
}

std::string usageText() {
  return R"(usage: vlet-client [--key-file PATH] COMMAND [ARGUMENTS]

commands:
  status                    find the service and check that it accepts our key and clock
  list [--json]             the installed fonts as a table, or the service's JSON as received
  file NAME -o FILE         download the font file NAME into FILE (a folder: under its own
                            name there; -: standard output)
  url PATH [NAME=VALUE...]  print a signed URL of PATH with these query parameters
  watch                     print a line for each change to the installed font files, until
                            interrupted (Ctrl-C); reconnects after the service drops

options:
  --key-file PATH  read the key from PATH when VLET_SIGN_KEY is unset or empty
  --help           print this help and exit
  --version        print the client's version and exit

The key comes from VLET_SIGN_KEY when it is set and not empty, else from --key-file PATH,
else from )" +
         std::string(serviceKeyFileText()) + " The service is looked for on 127.0.0.1, ports\n" +
         spokenPortList() +
         R"(, in that order; only a port that proves it holds our key
is used.

exit status: 0 success, 1 failure (for status: anything but a service that accepts our
requests), 2 bad usage.
)";
}

}  // namespace vlet::client
