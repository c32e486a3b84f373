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
         FontSetHandle set = lib.openFontSet("x", 1);
         TypefaceHandle face = lib.getTypeface(set, 0);
         char* name = lib.getFontPostscriptName(face);
         lib.freeString(name);
         lib.freeTypeface(face);
         lib.freeFontSet(set);
       },
       {}},
      {"set before its face",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet("x", 1);
         TypefaceHandle face = lib.getTypeface(set, 0);
         lib.freeFontSet(set);
         lib.freeTypeface(face);
       },
       {"set released before face 0"}},
      {"a name never released",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet("x", 1);
         TypefaceHandle face = lib.getTypeface(set, 0);
         (void)lib.getFontFamilyName(face);
         lib.freeTypeface(face);
         lib.freeFontSet(set);
       },
       {"face 0 released before Fam0", "set released before Fam0", "Fam0 never released"}},
      {"released twice",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet("x", 1);
         lib.freeFontSet(set);
         lib.freeFontSet(set);
       },
       {"freeFontSet given a handle not held"}},
      {"null released",
       [](const FontLibrary& lib) { lib.freeString(nullptr); },
       {"null passed to freeString"}},
      {"asked after release",
       [](const FontLibrary& lib) {
         FontSetHandle set = lib.openFontSet("x", 1);
         TypefaceHandle face = lib.getTypeface(set, 0);
         lib.freeTypeface(face);
         (void)lib.getFontWeight(face);
         lib.freeFontSet(set);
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

}  // namespace
}  // namespace vlet::records::testing_support
