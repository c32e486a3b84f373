#include "service/font_list.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <semaphore>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "font_records/font_file_reader.h"
#include "font_records/vletfont_library.h"

namespace vlet {
namespace {

using Family = records::FontFamilyTable::mapped_type;

// Reading is bounded by memory bandwidth and the kernel's copying more than by parsing, so
// a few threads are enough.
constexpr std::ptrdiff_t kMaxReaders = 4;

// How many font files the whole process reads at once, over all list requests: one
// processor is left to the I/O threads, so that however many lists are asked for, the other
// requests are still answered at once.
std::ptrdiff_t readingBudget() {
  auto cores = static_cast<std::ptrdiff_t>(std::thread::hardware_concurrency());
  return std::clamp<std::ptrdiff_t>(cores - 1, 1, kMaxReaders);
}

std::counting_semaphore<kMaxReaders>& readingPermits() {
  static std::counting_semaphore<kMaxReaders> permits(readingBudget());
  return permits;
}

bool hasStyleConflict(const Family& family) {
  std::unordered_set<std::string_view> seen;
  for (const auto& [postScript, record] : family)
    if (!seen.insert(record->Style).second) return true;
  return false;
}

}  // namespace

Result<void> readFontFiles(const std::vector<std::string>& paths, records::FontFamilyTable& table) {
  // Files are read by a few threads at once, each into a table of its own, and the tables
  // are then merged in list order: the result is the one of reading the files one after the
  // other into one table, where a later face replaces an earlier one of the same two names.
  // At most one file's bytes per thread are held at a time.
  std::vector<records::FontFamilyTable> perFile(paths.size());
  std::vector<std::optional<Error>> starved(paths.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto readSome = [&] {
    for (std::size_t i; !stop && (i = next.fetch_add(1)) < paths.size();) {
      // A permit per file, so that concurrent requests take turns file by file.
      readingPermits().acquire();
      struct Release {
        ~Release() { readingPermits().release(); }
      } release;
      try {
        // A broken file is left out without a word: its error is not for the client. A
        // process out of descriptors is another matter: every file after would fail too.
        auto read = records::readFontFile(records::vletfontLibrary(), paths[i], perFile[i]);
        if (!read && read.error().kind == ErrorKind::kOutOfResources) {
          starved[i] = read.error();
          stop = true;
        }
      } catch (const std::exception&) {
        perFile[i].clear();  // out of memory for this file: it is left out like a broken one
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    auto wanted = std::min<std::size_t>(static_cast<std::size_t>(readingBudget()), paths.size());
    for (std::size_t k = 1; k < wanted; ++k) {
      try {
        helpers.emplace_back(readSome);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones running share the work
      }
    }
    readSome();
  }
  for (const auto& error : starved)
    if (error) return std::unexpected(*error);
  for (auto& file : perFile)
    for (auto& [familyName, faces] : file)
      for (auto& [postScript, record] : faces) table[familyName][postScript] = std::move(record);
  return {};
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

}  // namespace vlet
