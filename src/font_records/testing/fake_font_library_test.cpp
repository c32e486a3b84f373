// The fake must notice every way a caller can break the release rules; a fake that misses one
// would let the reader's tests pass over that fault.
#include "font_records/testing/fake_font_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vlet::records::testing_support {
namespace {

TEST(FakeFontLibrary, ReportsEveryBreachOfTheReleaseRules) {
  const FakeFontSet script{.faces = {FakeFace{.postScript = "PS0", .family = "Fam0"}}};
  struct Case {
    std::string name;
    std::function<void(const FontLibrary&)> drive;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"last obtained first",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet(lib.context, "x", 1);
         TypefaceHandle face = lib.getTypeface(lib.context, set, 0);
         char* name = lib.getFontPostscriptName(lib.context, face);
         lib.freeString(lib.context, name);
         lib.freeTypeface(lib.context, face);
         lib.freeFontSet(lib.context, set);
       },
       {}},
      {"set before its face",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet(lib.context, "x", 1);
         TypefaceHandle face = lib.getTypeface(lib.context, set, 0);
         lib.freeFontSet(lib.context, set);
         lib.freeTypeface(lib.context, face);
       },
       {"set released before face 0"}},
      {"a name never released",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet(lib.context, "x", 1);
         TypefaceHandle face = lib.getTypeface(lib.context, set, 0);
         (void)lib.getFontFamilyName(lib.context, face);
         lib.freeTypeface(lib.context, face);
         lib.freeFontSet(lib.context, set);
       },
       {"face 0 released before Fam0", "set released before Fam0", "Fam0 never released"}},
      {"released twice",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet(lib.context, "x", 1);
         lib.freeFontSet(lib.context, set);
         lib.freeFontSet(lib.context, set);
       },
       {"freeFontSet given a handle not held"}},
      {"null released",
       [](const FontLibrary& lib) { lib.freeString(lib.context, nullptr); },
       {"null passed to freeString"}},
      {"asked after release",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet(lib.context, "x", 1);
         TypefaceHandle face = lib.getTypeface(lib.context, set, 0);
         lib.freeTypeface(lib.context, face);
         (void)lib.getFontWeight(lib.context, face);
         lib.freeFontSet(lib.context, set);
       },
       {"getFontWeight given a handle not held"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFontLibrary fake(script);

    c.drive(fake.library());

    EXPECT_EQ(fake.faults(), c.faults);
  }
}

// Each fake keeps its account behind its own table's context: calls through one table never
// reach the other fake, whichever was made last.
TEST(FakeFontLibrary, FakesSideBySideKeepTheirOwnAccounts) {
  FakeFontLibrary first({.faces = {FakeFace{.postScript = "PS0", .family = "Fam0"}}});
  FakeFontLibrary second({.openFails = true});
  const FontLibrary& one = first.library();
  const FontLibrary& other = second.library();

  FontSetHandle set = one.openFontSet(one.context, "abc", 3);
  EXPECT_EQ(other.openFontSet(other.context, "x", 1), nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(one.getTypefaceCount(one.context, set), 1);
  one.freeFontSet(one.context, set);

  EXPECT_EQ(first.openedSizes(), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(second.openedSizes(), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(first.lastQuery(), "getTypefaceCount");
  EXPECT_EQ(second.calls(), 1u);
  EXPECT_TRUE(first.faults().empty());
}

}  // namespace
}  // namespace vlet::records::testing_support
