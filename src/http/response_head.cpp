// Formatting a response head.
#include "http/response_head.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/status.hpp>
#include <boost/container/small_vector.hpp>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace vlet::http {
namespace {

namespace beast_http = boost::beast::http;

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

void appendField(std::string& head, std::string_view name, std::string_view value) {
  head += name;
  head += ": ";
  head += value;
  head += "\r\n";
}

void appendNumber(std::string& out, std::uint64_t number) {
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  out.append(std::begin(digits), end);
}

void appendLength(std::string& head, std::string_view name, std::uint64_t length) {
  head += name;
  head += ": ";
  appendNumber(head, length);
  head += "\r\n";
}

void appendStatusLine(std::string& out, unsigned status, bool http10) {
  out += http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  appendNumber(out, status);
  out += ' ';
  auto known = beast_http::int_to_status(status);
  if (known != beast_http::status::unknown) {
    auto reason = beast_http::obsolete_reason(known);
    out.append(reason.data(), reason.size());
  }
  out += "\r\n";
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
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  const std::size_t start = out.size();
  out.append(value);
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

// The Date field changes once a second; each thread formats it once per second.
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

  const bool withLength = bodyAllowed(response.status);
  bool lengthWritten = false;
  bool dateSet = false;
  head.clear();
  head.reserve(512);
  appendStatusLine(head, response.status, framing.http10);
  for (const auto* field : fields) {
    if (equalsNoCase(field->first, "Content-Length")) {
      if (withLength && !lengthWritten) appendLength(head, field->first, framing.contentLength);
      lengthWritten = true;
      continue;
    }
    if (equalsNoCase(field->first, "Date")) dateSet = true;
    head += field->first;
    head += ": ";
    appendSanitized(head, field->second);
    head += "\r\n";
  }
  if (!dateSet) appendField(head, "Date", dateOf(now));
  if (withLength && !lengthWritten) appendLength(head, "Content-Length", framing.contentLength);
  if (!framing.keepAlive && !framing.http10) appendField(head, "Connection", "close");
  if (framing.keepAlive && framing.http10) appendField(head, "Connection", "keep-alive");
  head += "\r\n";
}

}  // namespace vlet::http
