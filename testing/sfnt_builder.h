// Font files made in a test from the tables they hold, and the numbers in the directory of a
// font, made or committed, rewritten in place to damage it. Everything goes through the sfnt
// layout's readers and writers (sfnt/layout.h), so that no test spells out an offset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace vlet::testkit {

struct SfntTable {
  std::uint32_t tag = 0;  // sfnt::sfntTag("name")
  std::string bytes;
  bool operator==(const SfntTable&) const = default;
};

// One face: the version its offset table opens with, and its tables in the order they lie in
// the file.
struct SfntFont {
  std::uint32_t sfntVersion = sfnt::kTrueTypeVersion;
  std::vector<SfntTable> tables;
  bool operator==(const SfntFont&) const = default;
};

struct SfntLayout {
  // Zero bytes before each table, to keep the tables at least that far apart.
  std::size_t gapBeforeEachTable = 0;
};

// The font as a file: its offset table with the search fields of its count, one record per
// table in the order of their tags with the checksum of its bytes (head's counting its
// checkSumAdjustment as 0), then the tables in the font's order, each at a 4-byte boundary with
// zeros after it up to the next. The tables' bytes are as given, head's checkSumAdjustment too.
// font holds 1 to sfnt::kMostTableRecords tables.
[[nodiscard]] std::string buildFont(const SfntFont& font, const SfntLayout& layout = {});

// A collection of the fonts, a face each: its header (version 1.0) naming one offset table per
// font, then each font laid out as buildFont does, its offsets counted from the start of the
// collection. fonts holds at least one font.
[[nodiscard]] std::string buildCollection(const std::vector<SfntFont>& fonts);

// --- Reading a font, made or committed --------------------------------------------------------

// Where face `face`'s offset table starts: 0 in a single font; in a collection, where its
// header puts it, or 0 when the header does not reach that face.
[[nodiscard]] std::uint32_t faceOffsetTable(sfnt::Bytes font, std::uint32_t face);
// Where each face's offset table starts: {0} for a single font; for a collection, one for each
// face its header counts, as faceOffsetTable gives it.
[[nodiscard]] std::vector<std::uint32_t> faceOffsetTables(sfnt::Bytes font);

// The records of the offset table at offsetTable in the directory's order: as many as it counts
// and the file holds whole.
[[nodiscard]] std::vector<sfnt::TableRecord> tableRecordsOf(sfnt::Bytes font,
                                                            std::uint32_t offsetTable);

// The first record of tag in the offset table at offsetTable; a test failure, and a record of
// zeros, when it lists none.
[[nodiscard]] sfnt::TableRecord tableRecordOf(sfnt::Bytes font, std::uint32_t offsetTable,
                                              std::uint32_t tag);

// The face whose offset table starts at offsetTable as a font of its own: its version and a
// copy of each table a record names, in the order the tables lie in the file. A record whose
// table does not lie whole in the file is a test failure, and its table is left out.
[[nodiscard]] SfntFont fontOf(sfnt::Bytes font, std::uint32_t offsetTable = 0);

// --- Damaging a font in place -----------------------------------------------------------------
// Each writes one field and leaves every other byte, the search fields and checksums included,
// as it was; the field must lie in font.

using RecordChange = std::function<void(sfnt::TableRecord&)>;

// Record `index` of the offset table at offsetTable, changed by change.
void changeRecordAt(std::string& font, std::uint32_t offsetTable, std::uint16_t index,
                    const RecordChange& change);
// The first record of tag there, changed by change; a test failure when it lists none.
void changeRecordOf(std::string& font, std::uint32_t offsetTable, std::uint32_t tag,
                    const RecordChange& change);

void setSfntVersion(std::string& font, std::uint32_t offsetTable, std::uint32_t version);
void setTableCount(std::string& font, std::uint32_t offsetTable, std::uint16_t count);

// The face count a collection's header claims, and where it puts face `face`'s offset table.
void setFaceCount(std::string& collection, std::uint32_t count);
void setFaceOffsetTable(std::string& collection, std::uint32_t face, std::uint32_t offsetTable);

}  // namespace vlet::testkit
