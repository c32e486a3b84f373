// The lookup's rules about links and special files, which tests can set up on POSIX hosts only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "discovery/font_lookup.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using Fixture = testing_support::FontTree;

// A FIFO or a device named like a font is no font file, so its full path is searched by its
// last element like any other name: here a real font file of that name comes first.
TEST(FindFont, SpecialFileIsNotServedByItsFullPath) {
  Fixture f;
  f.add({"S:A/pipe.ttf", "S:A/zero.ttf", "S:Sub/"});
  std::string fifo = f.dirs.system + "/Sub/pipe.ttf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  f.tree.symlink("/dev/zero", "win/Fonts/Sub/zero.ttf");
  for (std::string name : {"pipe.ttf", "zero.ttf"}) {
    SCOPED_TRACE(name);
    auto found = findFontFile(f.dirs.system + "/Sub/" + name);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(*found, f.dirs.system + "/A/" + name);
  }
}

// A full path is served only when it names a file the listing could list; otherwise it is
// searched by its last element like any other name.
TEST(FindFont, FindThroughLinks) {
  struct Case {
    std::string what;
    std::vector<std::string> entries;
    // Symbolic links made after the entries: the link's entry, then its target's.
    std::vector<std::pair<std::string, std::string>> links;
    std::string request;
    // An entry as in Fixture, "=" and the exact path, or "!" and the error text.
    std::string expected;
  };
  const Case cases[] = {
      {"full path through a link to a directory elsewhere",
       {"T:elsewhere/secret.ttf", "S:a.ttf"},
       {{"S:dlink", "T:elsewhere"}},
       "{S}/dlink/secret.ttf",
       "!cannot find font 'secret.ttf' in user or system directories"},
      {"full path climbing out of a linked directory opens the cleaned path",
       {"T:elsewhere/deep/", "T:elsewhere/x.ttf", "S:x.ttf"},
       {{"S:up", "T:elsewhere/deep"}},
       "{S}/up/../x.ttf",
       "={S}/x.ttf"},
      {"full path of a link to a font file, as listed",
       {"T:elsewhere/z.ttf"},
       {{"S:link.ttf", "T:elsewhere/z.ttf"}},
       "{S}/link.ttf",
       "={S}/link.ttf"},
      {"full path of a link to a directory named like a font",
       {"T:elsewhere/d.ttf/"},
       {{"S:d.ttf", "T:elsewhere/d.ttf"}},
       "{S}/d.ttf",
       "S:d.ttf"},
      {"full path through a linked font directory",
       {"T:synced/Sub/f.ttf"},
       {{"S:", "T:synced"}},
       "{S}/Sub/f.ttf",
       "={S}/Sub/f.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.add(c.entries);
    for (const auto& [link, target] : c.links) {
      std::string relative = Fixture::relative(link);
      if (relative.ends_with('/')) relative.pop_back();
      f.tree.symlink(f.resolve(target), relative);
    }
    testing_support::expectFind(f, c.request, c.expected);
  }
}

}  // namespace
}  // namespace vlet::discovery
