// A request parser that keeps only what the server acts on (method, target, version, the
// wish to be told before sending a body, how the body is framed) and drops every header field
// and body byte as it passes. So a request's size never turns into memory, and one header
// field may be as long as the whole head allows. Internal to the HTTP layer.
#pragma once

// Boost 1.74's parser trips GCC 12's uninitialized-use analysis under the sanitizers (a
// boost::optional it never reads unset); the warning is about Boost's code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/basic_parser.hpp>
#pragma GCC diagnostic pop
#include <string>
#include <string_view>

namespace vlet::http {

class RequestParser : public boost::beast::http::basic_parser<true> {
 public:
  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  bool isHttp10() const { return version_ == 10; }
  // "Expect: 100-continue" was sent with a request that has a body.
  bool expectsContinue() const { return expectsContinue_; }
  // The Last-Event-ID field, empty when there is none or it is longer than any id we send.
  const std::string& lastEventId() const { return lastEventId_; }

 private:
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(boost::beast::http::verb, string_view method, string_view target,
                       int version, error_code&) override {
    method_.assign(method.data(), method.size());
    target_.assign(target.data(), target.size());
    version_ = version;
  }
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(boost::beast::http::field name, string_view nameText, string_view value,
                     error_code&) override {
    using boost::beast::http::field;
    if (name == field::unknown && value.size() <= kLongestEventId &&
        boost::beast::iequals(nameText, "Last-Event-ID"))
      lastEventId_.assign(value.data(), value.size());
    if (name == field::expect && boost::beast::iequals(value, "100-continue"))
      expectsContinue_ = version_ >= 11;
    if (name == field::transfer_encoding) noteTransferCodings(value);
    if (name == field::content_length) hasLength_ = true;
  }
  // RFC 9112 section 6: a request's body ends where its framing says only when chunked is its
  // final transfer coding, applied once, without a Content-Length beside it, in HTTP/1.1.
  // Otherwise what follows the head could be read as further requests, so it is refused.
  void on_header_impl(error_code& ec) override {
    if (!hasTransferCodings_) return;
    if (version_ < 11 || hasLength_ || !lastCodingIsChunked_ || chunkedCodings_ != 1)
      ec = boost::beast::http::error::bad_transfer_encoding;
  }
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view body, error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code&) override {
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  // Adds the codings of one Transfer-Encoding field to those of the fields before it.
  void noteTransferCodings(string_view list) {
    hasTransferCodings_ = true;
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      string_view coding = trimSpace(list.substr(0, comma));
      list = comma == string_view::npos ? string_view() : list.substr(comma + 1);
      if (coding.empty()) continue;  // lists may hold empty elements
      lastCodingIsChunked_ = boost::beast::iequals(coding, "chunked");
      if (lastCodingIsChunked_) ++chunkedCodings_;
    }
  }
  static string_view trimSpace(string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  }

  // Event ids are decimal numbers of 64 bits.
  static constexpr std::size_t kLongestEventId = 20;

  std::string method_;
  std::string target_;
  std::string lastEventId_;
  int version_ = 11;
  bool expectsContinue_ = false;
  bool hasLength_ = false;
  bool hasTransferCodings_ = false;
  bool lastCodingIsChunked_ = false;
  int chunkedCodings_ = 0;
};

}  // namespace vlet::http
