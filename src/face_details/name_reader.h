// The 'name' table read once: each name ID's text as the list's own reading picks it, and the
// family name in every language the table has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

// Gives out at most kNameTextBudget bytes of record text in all (a cached text counts again
// each time): past that every text is absent. No real font comes near it, and it keeps a
// hostile table whose thousands of name IDs share one 64 KiB text from making the answer
// gigabytes long.
inline constexpr std::size_t kNameTextBudget = 4 << 20;

class NameReader {
 public:
  // Reads the record array of table once; the reader keeps a view of table, which must outlive
  // it. Records past the table's end, and records whose text lies outside it, are left out.
  explicit NameReader(Bytes table);

  // The UTF-8 text of nameId, picked as fontset::findName picks it: the first record in table
  // order of Windows US English; else Windows with encoding 0, 1 or 10; else Macintosh Roman
  // English; else the Unicode platform. Nothing when no record has it.
  [[nodiscard]] std::optional<std::string> name(std::uint16_t nameId) const;

  // BCP 47 tag to family name (ID 16, else 1, for the same tag), for every language of the
  // Windows (encodings 0, 1, 10) and Unicode platform records: Windows language IDs by
  // windowsLanguageTag, language-tag records of a version 1 table as written (their UTF-16
  // text decoded). Of several records with the same tag and ID the first counts. Left out: a
  // language ID without a tag (an unknown LCID, a Unicode platform record below 0x8000, a
  // language-tag index past the table's list, an empty tag), and Macintosh records, whose
  // language IDs name scripts we do not decode and whose languages a Windows record of the
  // same font names again.
  [[nodiscard]] std::map<std::string, std::string> localizedFamilies() const;

  struct Record {
    std::uint16_t platform;
    std::uint16_t encoding;
    std::uint16_t language;
    std::uint16_t nameId;
    Bytes text;
  };

 private:
  [[nodiscard]] std::optional<std::string> languageTag(const Record& record) const;
  // The text of record, or nothing once the budget is spent.
  [[nodiscard]] std::optional<std::string> spend(const Record& record) const;

  std::vector<Record> records_;  // sorted by name ID, table order kept within one
  std::vector<Bytes> languageTags_;
  mutable std::size_t spent_ = 0;
};

}  // namespace vlet::details
