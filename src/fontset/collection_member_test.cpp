// Members of the committed and generated collections made into fonts of their own, read again
// by our own library and held to the face inside the collection; and collections whose numbers
// lie.
#include "fontset/collection_member.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fontset/face_metadata.h"
#include "fontset/fontset.h"
#include "fontset/fontset_owners.h"
#include "fontset/testing/generated_collections.h"
#include "fontset/testing/test_fonts.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace vlet::fontset {
namespace {

using sfnt::sfntTag;
using testkit::changeRecordAt;
using testkit::changeRecordOf;
using testkit::faceOffsetTable;
using testkit::tableRecordsOf;

std::optional<std::string> take(char* text) {
  FontStringOwner owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

// What our library reads from face index of bytes; nothing when the face does not open.
std::optional<FaceMetadata> readFace(const std::string& bytes, std::uint32_t index) {
  FontSetOwner set(openFontSet(bytes.data(), bytes.size()));
  if (!set) return std::nullopt;
  TypefaceOwner face(getTypeface(set.get(), index));
  if (!face) return std::nullopt;
  return FaceMetadata{take(getFontPostscriptName(face.get())), take(getFontFamilyName(face.get())),
                      getFontWeight(face.get()), getFontWidth(face.get()),
                      getFontItalic(face.get())};
}

std::int32_t faceCount(const std::string& bytes) {
  FontSetOwner set(openFontSet(bytes.data(), bytes.size()));
  return set ? getTypefaceCount(set.get()) : 0;
}

std::uint32_t u32At(const std::string& bytes, std::uint64_t at) {
  return sfnt::readU32(bytesOf(bytes), at).value_or(0);
}

std::uint32_t wordSum(const std::string& bytes, std::uint64_t at, std::uint64_t length) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (std::uint64_t j = 0; j < 4; ++j) {
      word <<= 8;
      if (at + i + j < bytes.size()) word |= static_cast<std::uint8_t>(bytes[at + i + j]);
    }
    sum += word;
  }
  return sum;
}

// The records of the offset table at `at`, in directory order.
std::vector<sfnt::TableRecord> directoryOf(const std::string& font, std::uint32_t at) {
  return tableRecordsOf(bytesOf(font), at);
}

// Tag -> record; the first record of a tag counts.
std::map<std::uint32_t, sfnt::TableRecord> byTag(const std::vector<sfnt::TableRecord>& records) {
  std::map<std::uint32_t, sfnt::TableRecord> tables;
  for (const sfnt::TableRecord& record : records) tables.emplace(record.tag, record);
  return tables;
}

// What a font file must be for any reader: tables sorted by tag, each on a 4-byte boundary
// with its checksum over the padded bytes, the binary search fields of the count, and the whole
// font summing to 0xB1B0AFBA. And what must not change: every table's bytes as the member
// listed them in the collection, head's but for its checkSumAdjustment.
void expectWellFormedCopy(const std::string& font, const std::string& collection,
                          std::uint32_t index) {
  const auto tables = directoryOf(font, 0);
  std::map<std::uint32_t, sfnt::TableRecord> source =
      byTag(directoryOf(collection, *sfnt::offsetTableOf(bytesOf(collection), index)));
  ASSERT_EQ(tables.size(), source.size());

  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t entries = 1;
  while (entries * 2 <= count) entries *= 2;
  EXPECT_EQ(sfnt::readU16(bytesOf(font), sfnt::kSearchRangeAt), entries * 16);
  EXPECT_EQ(sfnt::readU16(bytesOf(font), sfnt::kEntrySelectorAt), std::bit_width(entries) - 1);
  EXPECT_EQ(sfnt::readU16(bytesOf(font), sfnt::kRangeShiftAt), count * 16 - entries * 16);

  for (std::size_t i = 0; i < tables.size(); ++i) {
    const sfnt::TableRecord& table = tables[i];
    const std::uint32_t tag = table.tag;
    SCOPED_TRACE(tag);
    if (i > 0) {
      EXPECT_LT(tables[i - 1].tag, tag);
    }
    EXPECT_EQ(table.offset % 4, 0u);
    ASSERT_TRUE(source.contains(tag));
    ASSERT_EQ(table.length, source[tag].length);
    std::string copied = font.substr(table.offset, table.length);
    std::string original = collection.substr(source[tag].offset, source[tag].length);
    std::uint32_t checksum = wordSum(font, table.offset, table.length);
    if (tag == sfnt::kHeadTag) {
      checksum -= u32At(font, table.offset + sfnt::kCheckSumAdjustmentAt);
      copied.replace(sfnt::kCheckSumAdjustmentAt, 4, 4, '\0');
      original.replace(sfnt::kCheckSumAdjustmentAt, 4, 4, '\0');
    }
    EXPECT_EQ(copied, original);
    EXPECT_EQ(table.checksum, checksum);
  }
  EXPECT_EQ(font.size() % 4, 0u);
  EXPECT_EQ(wordSum(font, 0, font.size()), sfnt::kWholeFontSum);
}

TEST(CollectionMember, EveryReadableMemberStandsAloneAsTheSameFace) {
  const std::string trio = testFontBytes("trio.ttc");
  const std::string serif = testFontBytes("serif-italic.otf");
  struct Case {
    const char* name;
    std::string collection;
    Outlines outlines;
  };
  const Case cases[] = {
      {"trio.ttc", trio, Outlines::kTrueType},
      // The third face's offset lies past the end; the first two are whole.
      {"trio-broken-third.ttc", testFontBytes("trio-broken-third.ttc"), Outlines::kTrueType},
      {"CFF faces, one offset table each", collectionOf(serif, {0, 0}, OffsetTables::kOnePerFace),
       Outlines::kCff},
      {"trio's faces reordered, sharing offset tables",
       collectionOf(trio, {2, 0, 1, 2}, OffsetTables::kShared), Outlines::kTrueType},
      {"one face", collectionOf(testFontBytes("sans-bold.ttf"), {0}, OffsetTables::kOnePerFace),
       Outlines::kTrueType},
  };
  for (const auto& c : cases) {
    const auto faces = static_cast<std::uint32_t>(faceCount(c.collection));
    ASSERT_GT(faces, 0u) << c.name;
    for (std::uint32_t index = 0; index < faces; ++index) {
      SCOPED_TRACE(std::string(c.name) + ", face " + std::to_string(index));
      std::optional<FaceMetadata> inside = readFace(c.collection, index);
      auto member = extractCollectionMember(bytesOf(c.collection), index);
      if (!inside) {
        EXPECT_FALSE(member.has_value());
        continue;
      }
      ASSERT_TRUE(member) << member.error().text;
      EXPECT_EQ(member->outlines, c.outlines);
      EXPECT_FALSE(sfnt::isCollection(bytesOf(member->bytes)));
      EXPECT_EQ(faceCount(member->bytes), 1);
      EXPECT_EQ(readFace(member->bytes, 0), inside);
      expectWellFormedCopy(member->bytes, c.collection, index);
    }
  }
}

// Face 0 of trio.ttc with one number of its own changed.
struct Damage {
  const char* name;
  std::string (*damage)(std::string);
  std::string error;
};

std::uint32_t firstOffsetTable(const std::string& collection) {
  return faceOffsetTable(bytesOf(collection), 0);
}

// Face 0's record of table `n` (in directory order), or of `tag`, changed by change.
void changeFirstFaceRecordAt(std::string& collection, std::uint16_t n,
                             const testkit::RecordChange& change) {
  changeRecordAt(collection, firstOffsetTable(collection), n, change);
}
void changeFirstFaceRecordOf(std::string& collection, std::uint32_t tag,
                             const testkit::RecordChange& change) {
  changeRecordOf(collection, firstOffsetTable(collection), tag, change);
}

// Face 0's records, in directory order.
std::vector<sfnt::TableRecord> firstFaceRecords(const std::string& collection) {
  return directoryOf(collection, firstOffsetTable(collection));
}

TEST(CollectionMember, DamagedCollectionsFailWithTheirCause) {
  const std::string trio = testFontBytes("trio.ttc");
  // trio.ttc lists face 0's tables in tag order, 'OS/2' and 'cmap' first.
  const Damage cases[] = {
      {"a font, not a collection", [](std::string) { return testFontBytes("sans-regular.ttf"); },
       "not a collection"},
      {"header cut before the face count", [](std::string c) { return c.substr(0, 8); },
       "the collection's header lies past the end of the file"},
      {"header cut before the face's offset", [](std::string c) { return c.substr(0, 14); },
       "the collection's header lies past the end of the file"},
      {"no such face",
       [](std::string c) {
         testkit::setFaceCount(c, 0);
         return c;
       },
       "face 0 is not in the collection (0 faces)"},
      {"offset table past the end",
       [](std::string c) {
         testkit::setFaceOffsetTable(c, 0, 0xFFFFFFFF);
         return c;
       },
       "the table directory lies past the end of the file"},
      {"directory cut short",
       [](std::string c) { return c.substr(0, sfnt::tableRecordAt(firstOffsetTable(c), 3) + 5); },
       "the table directory lies past the end of the file"},
      {"neither TrueType nor CFF",
       [](std::string c) {
         testkit::setSfntVersion(c, firstOffsetTable(c), sfntTag("typ1"));
         return c;
       },
       "the face is not a TrueType or CFF font"},
      {"no tables",
       [](std::string c) {
         testkit::setTableCount(c, firstOffsetTable(c), 0);
         return c;
       },
       "the face has no tables"},
      {"more tables than the binary search fields can count",
       [](std::string c) {
         testkit::setTableCount(c, firstOffsetTable(c), 4096);
         c.resize(c.size() + 4096 * sfnt::kTableRecordSize);
         return c;
       },
       "the face lists more tables than a font file can hold"},
      {"tables claiming more bytes than the file holds",
       [](std::string c) {
         // 'OS/2' and 'cmap' both reach from where 'OS/2' starts to the end of the file.
         const std::uint32_t start = firstFaceRecords(c)[0].offset;
         const auto toTheEnd = [&](sfnt::TableRecord& record) {
           record.offset = start;
           record.length = static_cast<std::uint32_t>(c.size()) - start;
         };
         changeFirstFaceRecordAt(c, 0, toTheEnd);
         changeFirstFaceRecordAt(c, 1, toTheEnd);
         return c;
       },
       "the face's tables claim more bytes than the file holds"},
      {"every table past the end",
       [](std::string c) {
         for (std::uint16_t n = 0; n < firstFaceRecords(c).size(); ++n)
           changeFirstFaceRecordAt(c, n, [](auto& record) { record.offset = 0xFFFFFFF0; });
         return c;
       },
       "the face has no tables"},
      {"head too short for its adjustment",
       [](std::string c) {
         changeFirstFaceRecordOf(c, sfnt::kHeadTag, [](auto& head) { head.length = 8; });
         return c;
       },
       "table 'head' is too short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = c.damage(trio);
    auto member = extractCollectionMember(bytesOf(damaged), 0);
    ASSERT_FALSE(member.has_value());
    EXPECT_EQ(member.error().text, c.error);
  }
}

// Damage FreeType reads past when it opens the face: the face is cut as FreeType sees it, the
// tables it passes over left out and a metrics table running past the end cut to the file.
TEST(CollectionMember, DamageFreeTypeToleratesIsCutAsFreeTypeReadsIt) {
  const std::string trio = testFontBytes("trio.ttc");
  constexpr std::uint32_t kCmap = sfntTag("cmap"), kHmtx = sfntTag("hmtx"), kOs2 = sfntTag("OS/2"),
                          kPost = sfntTag("post");
  struct Case {
    const char* name;
    std::string (*damage)(std::string);
    std::uint32_t leftOut;  // 0: every table stays
    std::uint32_t clipped;  // a table cut to the whole words left in the file, 0: none
  };
  const Case cases[] = {
      {"table running past the end",
       [](std::string c) {
         const auto size = static_cast<std::uint32_t>(c.size());
         changeFirstFaceRecordOf(c, kCmap, [&](auto& cmap) { cmap.length = size; });
         return c;
       },
       kCmap, 0},
      {"'post' running past the end",
       [](std::string c) {
         const auto size = static_cast<std::uint32_t>(c.size());
         changeFirstFaceRecordOf(c, kPost, [&](auto& post) { post.length = size; });
         return c;
       },
       kPost, 0},
      {"offset and length wrapping around 32 bits",
       [](std::string c) {
         changeFirstFaceRecordOf(c, kCmap, [](auto& cmap) {
           cmap.offset = 0xFFFFFFF0;
           cmap.length = 0x20;
         });
         return c;
       },
       kCmap, 0},
      {"table starting past the end",
       [](std::string c) {
         const auto size = static_cast<std::uint32_t>(c.size());
         changeFirstFaceRecordOf(c, kCmap, [&](auto& cmap) {
           cmap.offset = size + 4;
           cmap.length = 0;
         });
         return c;
       },
       kCmap, 0},
      {"one tag twice: the first record counts",
       [](std::string c) {
         const std::uint32_t firstTag = firstFaceRecords(c)[0].tag;
         changeFirstFaceRecordAt(c, 1, [&](auto& second) { second.tag = firstTag; });
         return c;
       },
       firstFaceRecords(trio).at(1).tag, 0},
      {"'hmtx' running past the end",
       [](std::string c) {
         // A copy at the end of the file, claiming six bytes more than there are.
         const sfnt::TableRecord hmtx =
             testkit::tableRecordOf(bytesOf(c), firstOffsetTable(c), kHmtx);
         const auto end = static_cast<std::uint32_t>(c.size());
         c += c.substr(hmtx.offset, hmtx.length);
         changeFirstFaceRecordOf(c, kHmtx, [&](auto& copy) {
           copy.offset = end;
           copy.length = hmtx.length + 6;
         });
         return c;
       },
       0, kHmtx},
      {"two tables at one place",
       [](std::string c) {
         const std::uint32_t firstOffset = firstFaceRecords(c)[0].offset;
         changeFirstFaceRecordAt(c, 1, [&](auto& second) { second.offset = firstOffset; });
         return c;
       },
       0, 0},
  };
  EXPECT_EQ(firstFaceRecords(trio).at(0).tag, kOs2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = c.damage(trio);
    auto member = extractCollectionMember(bytesOf(damaged), 0);
    ASSERT_TRUE(member) << member.error().text;
    std::map<std::uint32_t, sfnt::TableRecord> source = byTag(firstFaceRecords(damaged));
    if (c.leftOut != 0) source.erase(c.leftOut);
    const auto tables = directoryOf(member->bytes, 0);
    ASSERT_EQ(tables.size(), source.size());
    for (const sfnt::TableRecord& table : tables) {
      const std::uint32_t tag = table.tag;
      SCOPED_TRACE(tag);
      ASSERT_TRUE(source.contains(tag));
      std::uint32_t length = source[tag].length;
      if (tag == c.clipped)
        length = static_cast<std::uint32_t>(damaged.size() - source[tag].offset) & ~3u;
      ASSERT_EQ(table.length, length);
      if (tag != sfnt::kHeadTag) {
        EXPECT_EQ(member->bytes.substr(table.offset, length),
                  damaged.substr(source[tag].offset, length));
      }
    }
    EXPECT_EQ(wordSum(member->bytes, 0, member->bytes.size()), sfnt::kWholeFontSum);
    // Where the host's engine opens the face inside the damaged collection (FreeType does for
    // every case; DirectWrite may refuse some), it opens alone alike.
    std::optional<FaceMetadata> inside = readFace(damaged, 0);
    if (inside) {
      EXPECT_EQ(readFace(member->bytes, 0), inside);
    }
  }
}

}  // namespace
}  // namespace vlet::fontset
