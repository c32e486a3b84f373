#include "font_records/font_record.h"

#include <gtest/gtest.h>

namespace vlet::records {
namespace {

std::shared_ptr<FontRecord> record(std::string family, std::string postScript, std::string path) {
  auto info = std::make_shared<FontRecord>();
  info->FamilyName = std::move(family);
  info->PostScript = std::move(postScript);
  info->Path = std::move(path);
  return info;
}

TEST(FontInfoJson, WritesTheNineMembersInOrder) {
  FontRecord info;
  info.PostScript = "A<b>&c";
  info.FileName = "gothic.ttf";
  info.FontName = "gothic";
  info.FamilyName = "Go\xFFthic \"x\"";
  info.Stretch = FontStretch{5};
  info.Weight = FontWeight{-100};
  info.Slant = FontSlant{2};
  info.Style = "";
  info.Path = "C:\\Windows\\Fonts\\gothic.ttf";
  info.FallbackStyle = "Fallback";

  std::string out;
  appendFontInfoJson(out, info);

  EXPECT_EQ(out, R"({"PostScript":"A\u003cb\u003e\u0026c","FileName":"gothic.ttf",)"
                 R"("FontName":"gothic","FamilyName":"Go\ufffdthic \"x\"","Stretch":5,)"
                 R"("Weight":-100,"Slant":2,"Style":"","Path":"C:\\Windows\\Fonts\\gothic.ttf"})");
}

TEST(FontInfoJson, WritesExtremeIntegers) {
  FontInfo info;
  info.Stretch = FontStretch{INT64_MAX};
  info.Weight = FontWeight{INT64_MIN};
  info.Slant = FontSlant{0};
  std::string out;
  appendFontInfoJson(out, info);
  EXPECT_NE(out.find(R"("Stretch":9223372036854775807,"Weight":-9223372036854775808,)"
                     R"("Slant":0,)"),
            std::string::npos)
      << out;
}

TEST(FileFace, OneRecordPerExactFamilyAndPostScriptPair) {
  FontFamilyTable table;
  fileFace(table, record("Gothic", "Gothic-Bold", "first"));
  fileFace(table, record("Gothic", "Gothic-Bold", "second"));  // replaces
  fileFace(table, record("gothic", "Gothic-Bold", "other case"));
  fileFace(table, record("Gothic", "Gothic-Bold ", "trailing space"));
  fileFace(table, record("", "", "empty names"));

  ASSERT_EQ(table.size(), 3u);
  ASSERT_EQ(table["Gothic"].size(), 2u);
  EXPECT_EQ(table["Gothic"]["Gothic-Bold"]->Path, "second");
  EXPECT_EQ(table["Gothic"]["Gothic-Bold "]->Path, "trailing space");
  EXPECT_EQ(table["gothic"]["Gothic-Bold"]->Path, "other case");
  EXPECT_EQ(table[""][""]->Path, "empty names");
}

}  // namespace
}  // namespace vlet::records
