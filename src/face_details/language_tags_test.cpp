/*
 * Tests windowsLanguageTag with listed IDs, including both ends of the table, and with IDs below,
 * between and above them that must give nothing.
 */
#include "face_details/language_tags.h"

#include <gtest/gtest.h>

namespace vlet::details {
namespace {

TEST(WindowsLanguageTag, GivesMicrosoftsTagForListedIdsOnly) {
  struct Case {
    std::uint16_t lcid;
    std::optional<std::string_view> tag;
  };
  // 0x040A and 0x0C0A share their low byte yet have different tags, so the whole ID has to match.
  const Case cases[] = {
      {0x0401, "ar-SA"},  // the first of the table
      {0x0409, "en-US"},
      {0x0809, "en-GB"},
      {0x0407, "de-DE"},
      {0x0411, "ja-JP"},
      {0x0804, "zh-CN"},
      {0x0C0A, "es-ES"},
      {0x040A, "es-ES-u-co-trad"},
      {0x0850, "mn-Mong-CN"},
      {0x540A, "es-US"},  // the last
      {0x0000, std::nullopt},
      {0x0430, std::nullopt},  // between listed IDs
      {0x0400, std::nullopt},
      {0x8000, std::nullopt},
      {0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    EXPECT_EQ(windowsLanguageTag(c.lcid), c.tag);
  }
}

}  // namespace
}  // namespace vlet::details
