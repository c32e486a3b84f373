#include "font_records/font_file_view_posix.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "base/file_view.h"
#include "base/system_error.h"
#include "font_records/font_file_view.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace vlet::records {
namespace {

using sfnt::Bytes;
using sfnt::readU16;
using sfnt::readU32;
using sfnt::sfntTag;

// Tables that FreeType only locates when it opens a face from memory: outlines, metrics,
// hinting programs and layout, read when glyphs are loaded, hinted or shaped, and signatures,
// never read. Together they are most of a font's bytes. (Hinting programs are summed when
// their length is that of a few known fonts that need hinting forced, which decides nothing
// about the face's names or whether it opens.)
constexpr std::array kTablesLeftUnread{
    sfntTag("glyf"), sfntTag("loca"), sfntTag("hmtx"), sfntTag("vmtx"),
    sfntTag("gvar"), sfntTag("EBDT"), sfntTag("CBDT"), sfntTag("GSUB"),
    sfntTag("GPOS"), sfntTag("GDEF"), sfntTag("BASE"), sfntTag("JSTF"),
    sfntTag("MATH"), sfntTag("DSIG"), sfntTag("fpgm"), sfntTag("prep")};

// FreeType follows the offsets inside a CFF table (to the charset, the CharStrings, the Private
// DICT, the Font DICTs) wherever they point, not only within the length its record claims, and
// takes them as signed: a damaged table sends it anywhere in the file. A font holding one is read
// whole, which its outlines, in that table, mostly are anyway.
constexpr std::array kTablesFollowedAnywhere{sfntTag("CFF "), sfntTag("CFF2")};

// Of 'post', opening reads the 32-byte header; the glyph names after it, often the largest
// table FreeType would otherwise read, only when a glyph's name is asked for.
constexpr std::uint32_t kPostTag = sfntTag("post");
constexpr std::uint64_t kPostHeaderSize = 32;

// The first read: the offset table and table records of nearly every font fit in it.
constexpr std::uint64_t kFirstRead = 4096;
// Read after each table: FreeType reads some tables' fixed fields whatever length the table
// claims, and none of those runs longer than this.
constexpr std::uint64_t kReadPast = 512;
// Parts less than this apart are read in one call, which costs less than a call per part.
constexpr std::uint64_t kJoinGap = 8192;
// FreeType opens no face of a collection past index 0xFFFF.
constexpr std::uint32_t kMaxFaces = 0x10000;
bool beginsAsSfnt(std::uint32_t tag) {
  return tag == sfnt::kTrueTypeVersion || tag == sfnt::kAppleTrueTypeVersion ||
         tag == sfnt::kCffVersion || tag == sfnt::kCollectionTag;
}

struct Part {
  std::uint64_t begin;
  std::uint64_t end;
};

// Reads parts of one file into a buffer laid out like it, each byte at most once.
class PartReader {
 public:
  PartReader(const File& file, std::span<std::byte> layout)
      : descriptor_(static_cast<int>(file.native())), layout_(layout) {}

  Bytes bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(layout_.data()), layout_.size()};
  }

  // Reads the parts, each cut to the file, those less than kJoinGap apart in one call.
  Result<void> read(std::vector<Part> parts) {
    for (Part& part : parts) {
      part.end = std::min<std::uint64_t>(part.end, layout_.size());
      part.begin = std::min(part.begin, part.end);
    }
    std::erase_if(parts, [](const Part& part) { return part.begin == part.end; });
    std::ranges::sort(parts, {}, &Part::begin);
    std::vector<Part> joined;
    for (const Part& part : parts) {
      if (!joined.empty() && part.begin <= joined.back().end + kJoinGap) {
        joined.back().end = std::max(joined.back().end, part.end);
      } else {
        joined.push_back(part);
      }
    }
    for (const Part& part : joined)
      if (auto read = readUnread(part); !read) return read;
    return {};
  }

 private:
  // Reads what of part no earlier call read, and records it as read.
  Result<void> readUnread(Part part) {
    auto next = std::ranges::lower_bound(read_, part.begin, {}, &Part::end);
    std::uint64_t at = part.begin;
    for (auto done = next; done != read_.end() && done->begin < part.end; ++done) {
      if (done->begin > at)
        if (auto read = readAt(at, done->begin); !read) return read;
      at = std::max(at, done->end);
    }
    if (at < part.end)
      if (auto read = readAt(at, part.end); !read) return read;
    // The read parts stay sorted and apart: part replaces those it overlaps.
    auto last = next;
    while (last != read_.end() && last->begin <= part.end) ++last;
    if (next != last) {
      part.begin = std::min(part.begin, next->begin);
      part.end = std::max(part.end, std::prev(last)->end);
    }
    read_.insert(read_.erase(next, last), part);
    return {};
  }

  Result<void> readAt(std::uint64_t begin, std::uint64_t end) {
    while (begin < end) {
      ssize_t got =
          ::pread(descriptor_, layout_.data() + begin, end - begin, static_cast<off_t>(begin));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::unexpected(systemError(errno));
      if (got == 0) return fail("the file changed while it was read");
      begin += static_cast<std::uint64_t>(got);
    }
    return {};
  }

  int descriptor_;
  std::span<std::byte> layout_;
  std::vector<Part> read_;
};

// Where the faces' offset tables start: 0 for a single font, the header's list for a
// collection, each offset once.
Result<std::vector<std::uint64_t>> readFaceDirectories(PartReader& reader) {
  Bytes font = reader.bytes();
  if (!sfnt::isCollection(font)) return std::vector<std::uint64_t>{0};
  const std::uint64_t faces = std::min(sfnt::collectionFaceCount(font).value_or(0), kMaxFaces);
  const std::uint64_t listEnd = sfnt::collectionHeaderSize(faces);
  if (auto read = reader.read(
          {{sfnt::kCollectionOffsetTablesAt, listEnd + sfnt::kCollectionSignatureFieldsSize}});
      !read)
    return propagate(read);
  std::vector<std::uint64_t> directories;
  for (std::uint32_t face = 0; face < faces; ++face) {
    if (auto offset = sfnt::offsetTableOf(font, face)) directories.push_back(*offset);
  }
  std::ranges::sort(directories);
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  return directories;
}

}  // namespace

Result<void> readPartsFreeTypeOpens(const File& file, std::span<std::byte> layout) {
  PartReader reader(file, layout);
  const std::uint64_t size = layout.size();
  if (auto read = reader.read({{0, kFirstRead}}); !read) return read;
  Bytes font = reader.bytes();
  if (!beginsAsSfnt(sfnt::readU32(font, 0).value_or(0))) return reader.read({{0, size}});

  auto directories = readFaceDirectories(reader);
  if (!directories) return propagate(directories);
  std::vector<Part> parts;
  for (std::uint64_t at : *directories) parts.push_back({at, at + sfnt::kOffsetTableSize});
  if (auto read = reader.read(parts); !read) return read;

  // Directories of a hostile collection may overlap and claim far more records than the file
  // holds; looking at more records than there are bytes in the file would cost more than
  // reading it whole, which is then done.
  std::uint64_t records = 0;
  parts.clear();
  for (std::uint64_t at : *directories) {
    const std::uint64_t count = sfnt::readU16(font, at + sfnt::kTableCountAt).value_or(0);
    const std::uint64_t first = sfnt::tableRecordAt(at, 0);
    const std::uint64_t end = std::min(sfnt::tableRecordAt(at, count), size);
    if (end > first) records += (end - first) / sfnt::kTableRecordSize;
    parts.push_back({first, end});
  }
  if (records * sfnt::kTableRecordSize > size) return reader.read({{0, size}});
  if (auto read = reader.read(parts); !read) return read;

  parts.clear();
  for (std::uint64_t at : *directories) {
    const std::uint64_t count = sfnt::readU16(font, at + sfnt::kTableCountAt).value_or(0);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::optional<sfnt::TableRecord> record = sfnt::readTableRecord(font, at, i);
      if (!record) break;
      const std::uint32_t tag = record->tag;
      if (std::ranges::find(kTablesFollowedAnywhere, tag) != kTablesFollowedAnywhere.end())
        return reader.read({{0, size}});
      if (std::ranges::find(kTablesLeftUnread, tag) != kTablesLeftUnread.end()) continue;
      const std::uint64_t read = tag == kPostTag ? kPostHeaderSize : record->length;
      parts.push_back({record->offset, std::uint64_t{record->offset} + read + kReadPast});
    }
  }
  return reader.read(std::move(parts));
}

Result<void> viewFontFile(const std::string& path,
                          const std::function<void(std::span<const std::byte>)>& work) {
  // Below this size a file is read whole: one call reads it faster than finding its parts.
  constexpr std::uint64_t kReadWholeBelow = 32 * 1024;
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  auto size = file->size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  if (*size > kLargestFontFile) return fail("read " + path + ": larger than a font file can be");
  // Files too large for the reader's buffer are mapped: only the pages opening touches are read.
  if (*size < kReadWholeBelow || *size >= kMapThreshold)
    return viewWholeFile(*file, path, *size, work);
  std::span<std::byte> layout = threadFileBuffer(static_cast<std::size_t>(*size));
  if (auto read = readPartsFreeTypeOpens(*file, layout); !read)
    return std::unexpected(read.error().withContext("read " + path));
  work(layout);
  return {};
}

}  // namespace vlet::records
