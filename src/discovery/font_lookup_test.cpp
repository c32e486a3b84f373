#include "discovery/font_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using Fixture = testing_support::FontTree;

TEST(FindFont, FindFontFile) {
  struct Case {
    std::string what;
    std::vector<std::string> entries;
    std::string request;
    // An entry as in Fixture, "=" and the exact path, or "!" and the error text.
    std::string expected;
  };
  const Case cases[] = {
      {"letter case from the entry", {"S:Arial.TTF"}, "arial.ttf", "S:Arial.TTF"},
      {"request in upper case", {"S:arial.ttf"}, "ARIAL.TTF", "S:arial.ttf"},
      {"non-ASCII letters lowered",
       {"S:\xC3\x89T\xC3\x89.ttf"},
       "\xC3\xA9t\xC3\xA9.TTF",
       "S:\xC3\x89T\xC3\x89.ttf"},
      {"shortest base, not the first", {"S:arialbd.ttf", "S:zarial.ttf"}, "arial", "S:zarial.ttf"},
      {"another extension",
       {"S:arial.ttf", "S:arialbd.ttf", "S:ariali.ttf"},
       "arial.otf",
       "S:arial.ttf"},
      {"equal scores keep walk order", {"S:arialy.ttf", "S:Arialx.ttf"}, "arial", "S:Arialx.ttf"},
      {"same name twice, subdirectory first", {"S:zz.ttf", "S:A/zz.ttf"}, "zz.ttf", "S:A/zz.ttf"},
      {"exact in system skips user", {"S:a.ttf", "U:a.ttf"}, "A.ttf", "S:a.ttf"},
      {"exact in user beats partial in system",
       {"S:arial.ttf", "U:arial.otf"},
       "arial.otf",
       "U:arial.otf"},
      {"equal partial in user loses", {"S:arialbd.ttf", "U:arialbi.ttf"}, "arial", "S:arialbd.ttf"},
      {"shorter partial in user wins", {"S:arialbd.ttf", "U:arialb.ttf"}, "arial", "U:arialb.ttf"},
      {"directories and other files are no candidates",
       {"S:arial.ttf/", "S:arial.txt", "S:x.ttf"},
       "arial.ttf",
       "!cannot find font 'arial.ttf' in user or system directories"},
      {"empty needle base", {"S:ab.ttf", "S:c.otf", "S:abc.ttc"}, ".ttf", "S:c.otf"},
      {"exact .ttf", {"S:a.ttf", "S:.ttf"}, ".ttf", "S:.ttf"},
      {"single dot", {"S:bb.ttf", "S:c.otf"}, ".", "S:c.otf"},
      {"full path inside, cleaned",
       {"S:Sub/Arial.TTF"},
       "{S}/./Sub//Arial.TTF",
       "={S}/Sub/Arial.TTF"},
      {"full path inside, clean already",
       {"S:Sub/Arial.TTF"},
       "{S}/Sub/Arial.TTF",
       "={S}/Sub/Arial.TTF"},
      {"full path outside by base name",
       {"S:arial.ttf", "T:elsewhere/arial.ttf"},
       "{T}/elsewhere/arial.ttf",
       "S:arial.ttf"},
      {"full path climbing out",
       {"S:a.ttf", "T:etc/x.ttf"},
       "{S}/../../etc/x.ttf",
       "!cannot find font 'x.ttf' in user or system directories"},
      {"non-font file inside",
       {"S:desktop.ini", "S:a.ttf"},
       "{S}/desktop.ini",
       "!cannot find font 'desktop.ini' in user or system directories"},
      {"directory inside",
       {"S:d.ttf/x.ttf"},
       "{S}/d.ttf",
       "!cannot find font 'd.ttf' in user or system directories"},
      {"path that does not exist",
       {"S:a.ttf"},
       "D:\\fonts\\MyFont.TTF",
       "!cannot find font 'MyFont.TTF' in user or system directories"},
      {"trailing separators", {"S:arial.ttf"}, "fonts/arial.ttf//", "S:arial.ttf"},
      {"NUL byte never passes as a path",
       {"S:a.ttf", "T:etc/x.ttf"},
       std::string("{T}/etc/x.ttf\0/../../win/Fonts/a.ttf", 36),
       "S:a.ttf"},
      {"no font directories",
       {},
       "Arial",
       "!cannot find font 'Arial' in user or system directories"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.add(c.entries);
    testing_support::expectFind(f, c.request, c.expected);
  }
}

// The full-path rule alone: where findFontFile would fall back on a search by base name, the
// answer is its "cannot find" text, even when a file of that name is installed.
TEST(FindFont, FindListedFontFile) {
  struct Case {
    std::string what;
    std::vector<std::string> entries;
    std::string request;
    // "=" and the exact path, or "!" and the error text.
    std::string expected;
  };
  const Case cases[] = {
      {"listed full path, cleaned",
       {"S:Sub/Arial.TTF"},
       "{S}/./Sub//Arial.TTF",
       "={S}/Sub/Arial.TTF"},
      {"bare file name of an installed font",
       {"S:arial.ttf"},
       "arial.ttf",
       "!cannot find font 'arial.ttf' in user or system directories"},
      {"full path outside, the same name installed",
       {"S:arial.ttf", "T:elsewhere/arial.ttf"},
       "{T}/elsewhere/arial.ttf",
       "!cannot find font 'arial.ttf' in user or system directories"},
      {"full path climbing out",
       {"S:a.ttf", "T:etc/x.ttf"},
       "{S}/../../etc/x.ttf",
       "!cannot find font 'x.ttf' in user or system directories"},
      {"directory inside",
       {"S:d.ttf/x.ttf"},
       "{S}/d.ttf",
       "!cannot find font 'd.ttf' in user or system directories"},
      {"non-font file inside",
       {"S:desktop.ini"},
       "{S}/desktop.ini",
       "!cannot find font 'desktop.ini' in user or system directories"},
      {"missing file inside",
       {"S:a.ttf"},
       "{S}/b.ttf",
       "!cannot find font 'b.ttf' in user or system directories"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.add(c.entries);
    auto found = findListedFontFile(f.expand(c.request));
    if (c.expected.starts_with("!")) {
      ASSERT_FALSE(found) << *found;
      EXPECT_EQ(found.error().text, c.expected.substr(1));
      continue;
    }
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(*found, testing_support::hostSeparators(f.expand(c.expected.substr(1))));
  }
}

}  // namespace
}  // namespace vlet::discovery
