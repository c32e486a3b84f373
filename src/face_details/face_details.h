// What /font/details says of one face: its names, outlines, variation axes and instances,
// layout features and scripts and Unicode coverage, read by our own table readers from the
// face's tables, the same code on every host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vlet::details {

// Gives the bytes of one table of the face being described, by its tag (sfnt::sfntTag("name")).
// An empty optional when the face has no such table or it cannot be read; the span stays valid
// until the next call to table() on the same source or the source's end.
class TableSource {
 public:
  virtual ~TableSource() = default;
  virtual std::optional<std::span<const std::uint8_t>> table(std::uint32_t tag) = 0;
  // Whether the face has a table with this tag, without reading it (for Format and Color).
  virtual bool has(std::uint32_t tag) = 0;
};

// What the caller already knows of the face: the record's PostScript and family name as the list
// gives them, the file's path as the list writes it, the face's index in its file.
struct FaceIdentity {
  std::string_view postScript;
  std::string_view familyName;
  std::string_view path;
  std::uint32_t faceIndex = 0;
};

// The /font/details answer for the face: one compact JSON object on one line, members in the
// order the issue lists them. Never fails: what a table lacks or lies about is null (a name, a
// number, Vendor, Format, Embedding), [] (Color, Axes, Instances, Features, Scripts, Unicode)
// or {} (LocalizedFamilies), and every table is read only inside the bytes tables gives.
// tables is asked for each table at most once, one table at a time.
[[nodiscard]] std::string detailsJson(const FaceIdentity& face, TableSource& tables);

// A TableSource over a whole font file in memory (tests, the fuzz target): face faceIndex of a
// collection, or the font itself when it is not one (faceIndex is then not looked at). Tables
// whose records lie outside the bytes are absent, and so is every table when the face's offset
// table cannot be read. The source keeps a view of file, which must outlive it.
class BytesTableSource final : public TableSource {
 public:
  BytesTableSource(std::span<const std::uint8_t> file, std::uint32_t faceIndex);
  std::optional<std::span<const std::uint8_t>> table(std::uint32_t tag) override;
  bool has(std::uint32_t tag) override;

 private:
  std::span<const std::uint8_t> file_;
  std::optional<std::uint64_t> offsetTable_;  // where the face's directory starts
};

}  // namespace vlet::details
