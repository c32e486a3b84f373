// A request parser that keeps only what the server acts on (method, target, version, the
// wish to be told before sending a body) and drops every header field and body byte as it
// passes. So a request's size never turns into memory, and one header field may be as long
// as the whole head allows. Internal to the HTTP layer.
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
  void on_field_impl(boost::beast::http::field name, string_view, string_view value,
                     error_code&) override {
    if (name == boost::beast::http::field::expect && boost::beast::iequals(value, "100-continue"))
      expectsContinue_ = version_ >= 11;
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view body, error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code&) override {
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  std::string method_;
  std::string target_;
  int version_ = 11;
  bool expectsContinue_ = false;
};

}  // namespace vlet::http
