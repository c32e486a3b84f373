// Formatting a response head.
#include "http/response_head.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/status.hpp>
#include <boost/container/small_vector.hpp>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace vlet::http {
namespace {

namespace beast_http = boost::beast::http;

// `value` without the spaces, tabs, CRs and LFs at both ends.
std::string_view trimBlanks(std::string_view value) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  return value;
}

// The characters of an RFC 9110 token, one flag per byte value: every field name of every
// answer is checked.
constexpr std::array<bool, 256> kTokenChars = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool isTokenChar(unsigned char c) { return kTokenChars[c]; }

// RFC 9110 field names are tokens; anything else could break the head apart.
bool isToken(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return isTokenChar(static_cast<unsigned char>(c));
  });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The most a number takes in decimal digits.
constexpr std::size_t kNumberRoom = std::numeric_limits<std::uint64_t>::digits10 + 1;
// What a head holds besides the reason phrase, the date and the handler's fields: status
// line, "Date: ", a length the server adds, "Connection: keep-alive" and the blank line.
constexpr std::size_t kFixedRoom = 9 + kNumberRoom + 3 + 8 + 16 + kNumberRoom + 2 + 24 + 2;
// What a handler's field may take besides its name and value: ": ", a length in place of
// the value, and the line end.
constexpr std::size_t kFieldRoom = 2 + kNumberRoom + 2;

// Writes a head into room sized beforehand, so that no piece has to check for room.
class HeadWriter {
 public:
  explicit HeadWriter(char* start) : start_(start), at_(start) {}

  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void putNumber(std::uint64_t number) { at_ = std::to_chars(at_, at_ + kNumberRoom, number).ptr; }
  void putField(std::string_view name, std::string_view value) {
    put(name);
    put(": ");
    put(value);
    put("\r\n");
  }
  void putLength(std::string_view name, std::uint64_t length) {
    put(name);
    put(": ");
    putNumber(length);
    put("\r\n");
  }
  // A value as sanitizeValue gives it. Trimming the blanks first and then turning CR and LF
  // into spaces gives the same text as the other way round.
  void putSanitized(std::string_view value) {
    value = trimBlanks(value);
    for (char c : value) *at_++ = c == '\r' || c == '\n' ? ' ' : c;
  }

  std::size_t size() const { return static_cast<std::size_t>(at_ - start_); }

 private:
  char* start_;
  char* at_;
};

// The reason phrase of a known status, else nothing.
std::string_view reasonOf(unsigned status) {
  auto known = beast_http::int_to_status(status);
  if (known == beast_http::status::unknown) return {};
  auto reason = beast_http::obsolete_reason(known);
  return {reason.data(), reason.size()};
}

using Field = std::pair<std::string, std::string>;
// An answer carries a handful of fields: this many are sorted on the stack.
constexpr std::size_t kFewFields = 16;
using FieldOrder = boost::container::small_vector<const Field*, kFewFields>;

// The fields whose names are tokens, in ascending byte order of their names, equal names in
// the order the handler set them. std::string compares as unsigned bytes, which is the order
// the wire wants.
void sortFields(FieldOrder& fields) {
  auto byName = [](const Field* a, const Field* b) { return a->first < b->first; };
  if (fields.size() > kFewFields) {
    std::ranges::stable_sort(fields, byName);
    return;
  }
  // Insertion sort keeps equal names in order and, unlike stable_sort, takes no buffer.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const Field* field = fields[i];
    std::size_t j = i;
    for (; j > 0 && byName(field, fields[j - 1]); --j) fields[j] = fields[j - 1];
    fields[j] = field;
  }
}

}  // namespace

bool bodyAllowed(unsigned status) {
  return !(status >= 100 && status < 200) && status != 204 && status != 304;
}

namespace {

// Trimming the blanks first and then turning CR and LF into spaces gives the same text as
// the other way round, without a copy.
void appendSanitized(std::string& out, std::string_view value) {
  const std::size_t start = out.size();
  out.append(trimBlanks(value));
  std::replace_if(
      out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
      [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

}  // namespace

std::string sanitizeValue(std::string_view value) {
  std::string clean;
  appendSanitized(clean, value);
  return clean;
}

std::string imfFixdate(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto day = floor<days>(when);
  year_month_day date{day};
  hh_mm_ss time{floor<seconds>(when - day)};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                kDays[weekday{day}.c_encoding()], static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

namespace {

// The Date field changes once a second; each thread formats it once per second. Per thread
// (a thread-local that pays): the I/O threads answer without sharing a lock for it.
const std::string& dateOf(std::chrono::system_clock::time_point now) {
  thread_local std::chrono::sys_seconds second{};
  thread_local std::string text;
  auto current = std::chrono::floor<std::chrono::seconds>(now);
  if (text.empty() || current != second) {
    second = current;
    text = imfFixdate(now);
  }
  return text;
}

}  // namespace

std::string formatHead(const Response& response, const Framing& framing,
                       std::chrono::system_clock::time_point now) {
  std::string head;
  formatHead(head, response, framing, now);
  return head;
}

void formatHead(std::string& head, const Response& response, const Framing& framing,
                std::chrono::system_clock::time_point now) {
  FieldOrder fields;
  for (const auto& field : response.headers)
    if (isToken(field.first)) fields.push_back(&field);
  sortFields(fields);

  const bool withLength = bodyAllowed(response.status) && !framing.endsWithClose;
  const std::string_view reason = reasonOf(response.status);
  const std::string_view date = dateOf(now);
  // Room for the longest head these pieces can make: every field's value may be replaced by
  // a length, and every number written in full.
  std::size_t room = kFixedRoom + reason.size() + date.size();
  for (const auto* field : fields) room += field->first.size() + field->second.size() + kFieldRoom;

  head.resize_and_overwrite(room, [&](char* start, std::size_t) {
    HeadWriter out(start);
    out.put(framing.http10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    out.putNumber(response.status);
    out.put(" ");
    out.put(reason);
    out.put("\r\n");
    bool lengthWritten = false;
    bool dateSet = false;
    for (const auto* field : fields) {
      if (equalsNoCase(field->first, "Content-Length")) {
        if (withLength && !lengthWritten) out.putLength(field->first, framing.contentLength);
        lengthWritten = true;
        continue;
      }
      if (equalsNoCase(field->first, "Date")) dateSet = true;
      out.put(field->first);
      out.put(": ");
      out.putSanitized(field->second);
      out.put("\r\n");
    }
    if (!dateSet) out.putField("Date", date);
    if (withLength && !lengthWritten) out.putLength("Content-Length", framing.contentLength);
    if (!framing.keepAlive && !framing.http10) out.putField("Connection", "close");
    if (framing.keepAlive && framing.http10) out.putField("Connection", "keep-alive");
    out.put("\r\n");
    return out.size();
  });
}

}  // namespace vlet::http
