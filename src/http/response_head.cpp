// Formatting a response head.
#include "http/response_head.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/status.hpp>
#include <cstdio>
#include <vector>

namespace vlet::http {
namespace {

namespace beast_http = boost::beast::http;

bool isTokenChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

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

std::string statusLine(unsigned status, bool http10) {
  std::string line = http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  line += std::to_string(status);
  line += ' ';
  auto known = beast_http::int_to_status(status);
  if (known != beast_http::status::unknown) {
    auto reason = beast_http::obsolete_reason(known);
    line.append(reason.data(), reason.size());
  }
  line += "\r\n";
  return line;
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
  std::vector<const std::pair<std::string, std::string>*> fields;
  fields.reserve(response.headers.size());
  for (const auto& field : response.headers)
    if (isToken(field.first)) fields.push_back(&field);
  // std::string compares as unsigned bytes, which is the order the wire wants.
  std::ranges::stable_sort(fields, {},
                           [](const auto* field) -> const std::string& { return field->first; });

  const bool withLength = bodyAllowed(response.status);
  const std::string length = std::to_string(framing.contentLength);
  bool lengthWritten = false;
  bool dateSet = false;
  std::string head = statusLine(response.status, framing.http10);
  head.reserve(512);
  for (const auto* field : fields) {
    if (equalsNoCase(field->first, "Content-Length")) {
      if (withLength && !lengthWritten) appendField(head, field->first, length);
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
  if (withLength && !lengthWritten) appendField(head, "Content-Length", length);
  if (!framing.keepAlive && !framing.http10) appendField(head, "Connection", "close");
  if (framing.keepAlive && framing.http10) appendField(head, "Connection", "keep-alive");
  head += "\r\n";
  return head;
}

}  // namespace vlet::http
