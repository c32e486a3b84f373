#include "font_records/testing/part_reading_check.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "base/file.h"
#include "font_records/font_file_reader.h"
#include "font_records/font_file_view_posix.h"
#include "font_records/vletfont_library.h"

namespace vlet::records {
namespace {

std::string outcomeOf(const std::string& path, std::span<const std::byte> bytes) {
  FontFamilyTable table;
  auto read = readFontBytes(vletfontLibrary(), path, bytes, table);
  std::vector<std::string> faces;
  for (const auto& [family, records] : table) {
    for (const auto& [postScript, record] : records) {
      std::string line;
      appendFontInfoJson(line, *record);
      faces.push_back(line + " face " + std::to_string(record->FaceIndex));
    }
  }
  std::ranges::sort(faces);
  std::string outcome = read ? "ok" : read.error().text;
  for (const std::string& face : faces) outcome += "\n" + face;
  return outcome;
}

// Reads the file by its parts into layout, which holds the filler where nothing is read.
Result<std::string> partsOutcome(const std::string& path, std::vector<std::byte>& layout) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  if (auto read = readPartsFreeTypeOpens(*file, layout); !read)
    return std::unexpected(read.error().withContext("read " + path));
  return outcomeOf(path, layout);
}

}  // namespace

Result<PartReadingCheck> checkPartReading(const std::string& path) {
  auto whole = readWholeFile(path);
  if (!whole) return propagate(whole);
  PartReadingCheck check;
  check.size = whole->size();
  check.whole = outcomeOf(path, std::as_bytes(std::span(*whole)));

  std::vector<std::byte> zeros(whole->size(), std::byte{0x00});
  auto withZeros = partsOutcome(path, zeros);
  if (!withZeros) return propagate(withZeros);
  std::vector<std::byte> ones(whole->size(), std::byte{0xFF});
  auto withOnes = partsOutcome(path, ones);
  if (!withOnes) return propagate(withOnes);
  // Font structures where this font has none: counts, offsets and tags that lead on.
  std::vector<std::byte> leftovers(whole->size());
  const auto bytes = std::as_bytes(std::span(*whole));
  std::ranges::rotate_copy(bytes, bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2),
                           leftovers.begin());
  auto withLeftovers = partsOutcome(path, leftovers);
  if (!withLeftovers) return propagate(withLeftovers);
  check.withZeros = std::move(*withZeros);
  check.withOnes = std::move(*withOnes);
  check.withLeftovers = std::move(*withLeftovers);
  // A byte read from the file is the same under both fillers; one left unread is not.
  for (std::size_t i = 0; i < zeros.size(); ++i) check.bytesRead += zeros[i] == ones[i];
  return check;
}

}  // namespace vlet::records
