#include "catalog/font_list.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "font_records/font_file_reader.h"

namespace vlet::catalog {
namespace {

using Family = records::FontFamilyTable::mapped_type;

bool hasStyleConflict(const Family& family) {
  std::unordered_set<std::string_view> seen;
  for (const auto& [postScript, record] : family)
    if (!seen.insert(record->Style).second) return true;
  return false;
}

// Where path stands last in paths; paths.size() when it is not there.
std::size_t lastPlaceOf(const std::vector<std::string>& paths, const std::string& path) {
  auto found = std::find(paths.rbegin(), paths.rend(), path);
  return found == paths.rend() ? paths.size() : static_cast<std::size_t>(paths.rend() - found) - 1;
}

}  // namespace

Result<void> readFontFiles(const records::FontLibrary& library, http::BlockingExecutor& readers,
                           const std::vector<std::string>& paths, records::FontFamilyTable& table,
                           std::vector<std::string>* filesInUse) {
  // Files are read by the pool's threads, each into a table of its own, and the tables are
  // then merged in list order: the result is the one of reading the files one after the other
  // into one table, where a later face replaces an earlier one of the same two names. At most
  // one file's bytes per reader are held at a time.
  std::vector<records::FontFamilyTable> perFile(paths.size());
  std::vector<std::optional<Error>> starved(paths.size());
  // Not a vector<bool>: each reader writes its own element.
  std::vector<char> inUse(paths.size(), 0);
  // The first file in list order that could not be read for want of resources. Files after it
  // are not read; files before it still are, so that the error reported is the first one's
  // however the readers' work interleaved.
  std::atomic<std::size_t> firstStarved{paths.size()};
  readers.runAll(paths.size(), [&](std::size_t i) {
    if (i > firstStarved.load()) return;
    try {
      // A broken file is left out without a word: its error is not for the client. A process
      // out of descriptors is another matter: every file after would fail too.
      auto read = records::readFontFile(library, paths[i], perFile[i]);
      if (!read && read.error().kind == ErrorKind::kHeldByAnotherProcess) inUse[i] = 1;
      if (!read && read.error().kind == ErrorKind::kOutOfResources) {
        starved[i] = read.error();
        for (std::size_t seen = firstStarved; i < seen;)
          if (firstStarved.compare_exchange_weak(seen, i)) break;
      }
    } catch (const std::exception&) {
      perFile[i].clear();  // out of memory for this file: it is left out like a broken one
    }
  });
  for (const auto& error : starved)
    if (error) return std::unexpected(*error);
  if (filesInUse != nullptr) {
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (inUse[i] != 0) filesInUse->push_back(paths[i]);
  }
  for (auto& file : perFile)
    for (auto& [familyName, faces] : file)
      for (auto& [postScript, record] : faces) table[familyName][postScript] = std::move(record);
  return {};
}

const records::FontRecord* findFaceRecord(const records::FontFamilyTable& table,
                                          std::string_view postScript,
                                          const std::vector<std::string>& paths) {
  const records::FontRecord* best = nullptr;
  std::size_t bestPlace = 0;
  for (const auto& [familyName, family] : table) {
    auto found = family.find(std::string(postScript));
    if (found == family.end()) continue;
    const records::FontRecord* record = found->second.get();
    const std::size_t place = lastPlaceOf(paths, record->Path);
    bool wins = best == nullptr || place > bestPlace ||
                (place == bestPlace && record->FaceIndex < best->FaceIndex);
    if (wins) {
      best = record;
      bestPlace = place;
    }
  }
  return best;
}

std::vector<const records::FontInfo*> resolveStyles(records::FontFamilyTable& table) {
  std::vector<const records::FontInfo*> records;
  for (auto& [familyName, family] : table) {
    bool conflict = hasStyleConflict(family);
    for (auto& [postScript, record] : family) {
      if (conflict) record->Style = record->FallbackStyle;
      records.push_back(record.get());
    }
  }
  return records;
}

std::string encodeFontList(const std::vector<const records::FontInfo*>& records) {
  std::string json = "[";
  for (const auto* record : records) {
    if (json.size() > 1) json += ',';
    records::appendFontInfoJson(json, *record);
  }
  json += ']';
  return json;
}

}  // namespace vlet::catalog
