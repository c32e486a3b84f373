#include "service/error_log.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vlet {
namespace {

namespace fs = std::filesystem;

std::string pathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The newer half of `text`, from the first line that starts in that half.
std::string newerHalf(const std::string& text) {
  const std::size_t middle = text.size() / 2;
  const std::size_t lineEnd = text.find('\n', middle == 0 ? 0 : middle - 1);
  if (lineEnd == std::string::npos) return {};
  return text.substr(lineEnd + 1);
}

// Writes `entry` at the end of the file at `path`, after dropping the file's older half when
// it would reach `limit`.
Result<void> appendTo(const fs::path& path, const std::string& entry, std::uintmax_t limit) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  ec.clear();
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size + entry.size() >= limit) {
    std::string kept = newerHalf(readAll(path));
    while (!kept.empty() && kept.size() + entry.size() >= limit) kept = newerHalf(kept);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail("open " + pathText(path) + ": cannot be written");
    out << kept << entry;
    out.close();
    if (!out) return fail("write " + pathText(path) + ": cannot be written");
    return {};
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return fail("open " + pathText(path) + ": cannot be written");
  out << entry;
  out.close();
  if (!out) return fail("write " + pathText(path) + ": cannot be written");
  return {};
}

}  // namespace

std::string logTimeStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(when);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss time{seconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

Result<void> appendLogLine(const std::vector<fs::path>& candidates, std::string_view line,
                           std::chrono::system_clock::time_point when, std::uintmax_t limit) {
  std::string entry = logTimeStamp(when) + " ";
  entry += line;
  // A single line longer than the file may be keeps its start.
  if (entry.size() >= limit / 2) entry.resize(limit / 2 - 1);
  entry += '\n';
  Result<void> written = fail("open log: no file named");
  for (const fs::path& path : candidates) {
    written = appendTo(path, entry, limit);
    if (written) return written;
  }
  return written;
}

LoggingBuffer::LoggingBuffer(std::streambuf* original, std::vector<fs::path> candidates,
                             std::uintmax_t limit)
    : original_(original), candidates_(std::move(candidates)), limit_(limit) {}

LoggingBuffer::int_type LoggingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streamsize LoggingBuffer::xsputn(const char* bytes, std::streamsize count) {
  const std::lock_guard lock(mutex_);
  const std::streamsize passed = original_ ? original_->sputn(bytes, count) : count;
  take(std::string_view(bytes, static_cast<std::size_t>(count)));
  // Whether standard error leads anywhere does not matter to the log: all was taken.
  static_cast<void>(passed);
  return count;
}

int LoggingBuffer::sync() {
  const std::lock_guard lock(mutex_);
  if (original_) original_->pubsync();
  return 0;
}

void LoggingBuffer::take(std::string_view bytes) {
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    pending_.append(bytes.substr(0, end));
    // A line that cannot be logged has still reached standard error; there is nowhere else.
    std::ignore = appendLogLine(candidates_, pending_, std::chrono::system_clock::now(), limit_);
    pending_.clear();
    bytes.remove_prefix(end + 1);
  }
  pending_.append(bytes);
}

StreamLogCopy::StreamLogCopy(std::ostream& stream, std::vector<fs::path> candidates)
    : stream_(stream), original_(stream.rdbuf()), buffer_(original_, std::move(candidates)) {
  stream_.rdbuf(&buffer_);
}

StreamLogCopy::~StreamLogCopy() { stream_.rdbuf(original_); }

}  // namespace vlet
