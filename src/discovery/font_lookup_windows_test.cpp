// The lookup on Windows: a full path is served only when the listing could list it, which a
// device name, a namespace path, a stream of a file or a path through a link never is; and the
// test of lying inside a font directory ignores letter case and slash kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/font_lookup.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using Fixture = testing_support::FontTree;

std::string asciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Each case has a decoy that the search by base name would find first, so a full path that
// passes is told apart from one searched by name.
TEST(FindFont, FullPathInAnyLetterCaseAndWithEitherSlash) {
  Fixture f;
  f.add({"S:A/arial.ttf", "S:Sub/Arial.TTF"});
  auto lower = findFontFile(asciiLower(f.dirs.system) + "\\SUB\\arial.ttf");
  ASSERT_TRUE(lower) << lower.error().text;
  EXPECT_EQ(*lower, f.dirs.system + "\\SUB\\arial.ttf");
  testing_support::expectFind(f, "{S}/Sub\\/Arial.TTF", "={S}/Sub/Arial.TTF");
}

TEST(FindFont, DevicesNamespacesAndStreamsAreSearchedByName) {
  struct Case {
    std::string what;
    std::vector<std::string> entries;
    std::string request;
    std::string expected;
  };
  const Case cases[] = {
      {"device name",
       {"S:a.ttf"},
       "{S}/nul.ttf",
       "!cannot find font 'nul.ttf' in user or system directories"},
      {"console device",
       {"S:a.ttf"},
       "{S}/CON.ttf",
       "!cannot find font 'CON.ttf' in user or system directories"},
      {"serial device in a subdirectory",
       {"S:Sub/"},
       "{S}/Sub/com1.ttf",
       "!cannot find font 'com1.ttf' in user or system directories"},
      {"device namespace", {"S:Sub/x.ttf", "S:x.ttf"}, "\\\\.\\{S}\\x.ttf", "S:Sub/x.ttf"},
      {"device namespace with slashes", {"S:Sub/x.ttf", "S:x.ttf"}, "//./{S}/x.ttf", "S:Sub/x.ttf"},
      {"verbatim namespace", {"S:Sub/x.ttf", "S:x.ttf"}, "\\\\?\\{S}\\x.ttf", "S:Sub/x.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.add(c.entries);
    testing_support::expectFind(f, c.request, c.expected);
  }
}

// Windows writes "a.ttf:x.ttf" as a stream inside a.ttf, which no listing shows; Wine writes a
// file of that name, which its listing shows like any other. Either way the full path names no
// file the listing gives by that path, so it is never served as it stands.
TEST(FindFont, StreamOfAFileIsNotServedByItsFullPath) {
  Fixture f;
  f.add({"S:A/a.ttf:x.ttf", "S:Sub/a.ttf:x.ttf"});
  const std::string stream = f.resolve("S:Sub/a.ttf:x.ttf");
  auto found = findFontFile(stream);
  if (!found) return;  // nothing listed by that name
  EXPECT_NE(*found, stream);
}

TEST(FindFont, FindThroughLinks) {
  testing_support::LinkTree links;
  const std::string system = links.path("win/Fonts");
  const std::string user = links.path("local/Microsoft/Windows/Fonts");
  const std::string notFound = "cannot find font 'secret.ttf' in user or system directories";
  struct Case {
    std::string request;
    std::string expected;  // a path, or "!" and the error text
  };
  const Case cases[] = {
      {system + "\\dlink\\secret.ttf", "!" + notFound},
      {user + "\\sub\\secret.ttf", "!" + notFound},
      {system + "\\link.ttf", system + "\\link.ttf"},
      {system + "\\d.ttf", system + "\\d.ttf"},
      {system + "\\dlink\\..\\real.ttf", system + "\\real.ttf"},
      {user + "\\a.ttf", user + "\\a.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto found = findFontFile(c.request);
    if (c.expected.starts_with("!")) {
      ASSERT_FALSE(found) << *found;
      EXPECT_EQ(found.error().text, c.expected.substr(1));
    } else {
      ASSERT_TRUE(found) << found.error().text;
      EXPECT_EQ(*found, c.expected);
    }
  }
}

}  // namespace
}  // namespace vlet::discovery
