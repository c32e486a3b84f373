#include "client/arguments.h"

#include <gtest/gtest.h>

namespace vlet::client {
namespace {

// The parse in one line, so a table can hold the whole expectation; or the error's text.
std::string outcome(const std::vector<std::string>& arguments) {
  auto parsed = parseArguments(arguments);
  if (!parsed) return "error: " + parsed.error().text;
  static const char* const kNames[] = {"help", "version", "status", "list", "file", "url", "watch"};
  std::string text = kNames[static_cast<int>(parsed->command)];
  if (parsed->keyFile) text += " key=" + *parsed->keyFile;
  if (parsed->json) text += " json";
  if (!parsed->fontName.empty()) text += " name=" + parsed->fontName;
  if (!parsed->output.empty()) text += " out=" + parsed->output;
  if (!parsed->urlPath.empty()) text += " path=" + parsed->urlPath;
  for (const auto& [name, value] : parsed->parameters) text += " [" + name + "|" + value + "]";
  return text;
}

TEST(ParseArguments, CommandsAndTheirOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"status"}, "status"},
      {{"--key-file", "/k", "status"}, "status key=/k"},
      {{"status", "--key-file=/k"}, "status key=/k"},
      {{"list"}, "list"},
      {{"list", "--json"}, "list json"},
      {{"--json", "list"}, "list json"},
      {{"file", "Sans", "-o", "out.ttf"}, "file name=Sans out=out.ttf"},
      {{"file", "-o", "out.ttf", "Sans"}, "file name=Sans out=out.ttf"},
      {{"file", "Sans", "--output=a b.ttf"}, "file name=Sans out=a b.ttf"},
      // "--" lets a name that starts with a dash through.
      {{"file", "-o", "x", "--", "-odd"}, "file name=-odd out=x"},
      {{"url", "/font/file", "fn=a=b c", "x="}, "url path=/font/file [fn|a=b c] [x|]"},
      {{"url", "/font/version"}, "url path=/font/version"},
      {{"watch"}, "watch"},
      {{"--key-file", "/k", "watch"}, "watch key=/k"},
      // Help and version win over anything else on the line, a mistake included.
      {{"--help"}, "help"},
      {{"file", "-h"}, "help"},
      {{"bogus", "--help"}, "help"},
      {{"--version", "status", "extra"}, "version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(outcome(c.arguments), c.expected);
  }
}

TEST(ParseArguments, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "error: missing command"},
      {{"--key-file", "/k"}, "error: missing command"},
      {{"fetch"}, "error: unknown command 'fetch'"},
      {{"status", "--verbose"}, "error: unknown option '--verbose'"},
      {{"status", "now"}, "error: status: unexpected argument 'now'"},
      {{"status", "--json"}, "error: status: option '--json' belongs to 'list'"},
      {{"list", "-o", "x"}, "error: list: option '-o' belongs to 'file'"},
      {{"list", "Sans"}, "error: list: unexpected argument 'Sans'"},
      {{"status", "--key-file"}, "error: option '--key-file' needs a value"},
      {{"list", "--json=yes"}, "error: option '--json' takes no value"},
      {{"file", "Sans"}, "error: file: missing -o FILE"},
      {{"file", "Sans", "-o", ""}, "error: file: missing -o FILE"},
      {{"file", "-o", "x"}, "error: file: missing font NAME"},
      {{"file", "", "-o", "x"}, "error: file: missing font NAME"},
      {{"file", "A", "B", "-o", "x"}, "error: file: unexpected argument 'B'"},
      {{"file", "A", "-o", "x", "--json"}, "error: file: option '--json' belongs to 'list'"},
      {{"url"}, "error: url: missing PATH"},
      {{"url", "font/version"}, "error: url: PATH must start with '/'"},
      {{"url", "/font/file", "fn"}, "error: url: expected NAME=VALUE, got 'fn'"},
      {{"url", "/font/file", "=x"}, "error: url: expected NAME=VALUE, got '=x'"},
      {{"url", "/font/file", "s=abc"}, "error: url: parameter 's' is set by the signature"},
      {{"watch", "now"}, "error: watch: unexpected argument 'now'"},
      {{"watch", "--json"}, "error: watch: option '--json' belongs to 'list'"},
      {{"watch", "-o", "x"}, "error: watch: option '-o' belongs to 'file'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(outcome(c.arguments), c.expected);
  }
}

}  // namespace
}  // namespace vlet::client
