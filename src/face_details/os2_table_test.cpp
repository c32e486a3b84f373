/*
 * Writes OS/2 tables of a chosen length with the two fields in place, and checks what vendorOf and
 * embeddingOf make of the values and of tables that end inside a field.
 */
#include "face_details/os2_table.h"

#include <gtest/gtest.h>

#include "face_details/testing/table_bytes.h"

namespace vlet::details {
namespace {

using testing::TableBytes;

// An OS/2 table of size bytes with fsType and achVendID as given (when they fit).
TableBytes os2(std::uint16_t fsType, std::string_view vendor, std::size_t size = 78) {
  TableBytes table;
  // 2 + 6 + 2 + 48 = 58 bytes come before the vendor, so fsType is at 8 and achVendID at 58 to 61.
  // resize comes last: it fills up with zeros or cuts into a field.
  table.u16(4).zeros(6).u16(fsType).zeros(48).tag(vendor).resize(size);
  return table;
}

TEST(Os2Table, Vendor) {
  struct Case {
    const char* name;
    TableBytes table;
    std::optional<std::string> vendor;
  };
  // The NUL case gives its length of 4, since a view of the bare literal would end at the first
  // NUL. All spaces give an empty string, which is not the same as nothing.
  const Case cases[] = {
      {"four letters", os2(0, "ABCD"), "ABCD"},
      {"trailing spaces cut", os2(0, "VL  "), "VL"},
      {"inner space kept", os2(0, "A B "), "A B"},
      {"NUL padding cut", os2(0, std::string_view("X\0\0\0", 4)), "X"},
      {"all spaces", os2(0, "    "), ""},
      {"table ends inside achVendID", os2(0, "ABCD", 61), std::nullopt},
      {"table just holds it", os2(0, "ABCD", 62), "ABCD"},
      {"empty table", TableBytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vendorOf(c.table.view()), c.vendor);
  }
}

TEST(Os2Table, EmbeddingTakesTheLeastRestrictiveLicense) {
  struct Case {
    std::uint16_t fsType;
    std::optional<std::string_view> embedding;
  };
  const Case cases[] = {
      {0x0000, "installable"},   {0x0001, "installable"},  // bit 0 is reserved
      {0x0002, "restricted"},    {0x0004, "preview-print"}, {0x0008, "editable"},
      {0x0006, "preview-print"}, {0x000A, "editable"},      {0x000E, "editable"},
      {0x0302, "restricted"},  // no subsetting, bitmap only: not usage permissions
      {0x0300, "installable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fsType);
    EXPECT_EQ(embeddingOf(os2(c.fsType, "ABCD").view()), c.embedding);
  }
  // fsType covers bytes 8 and 9, so 9 bytes are one short.
  EXPECT_EQ(embeddingOf(os2(8, "ABCD", 9).view()), std::nullopt);
  EXPECT_EQ(embeddingOf(os2(8, "ABCD", 10).view()), "editable");
}

}  // namespace
}  // namespace vlet::details
