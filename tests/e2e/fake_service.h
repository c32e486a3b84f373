// A program on one of the service's ports that is not the service: it answers each request
// as the test scripts it, one connection at a time, and keeps the request targets it saw.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vlet::e2e {

struct FakeReply {
  std::string bytes;    // written as they are
  bool stall = false;   // then keep the connection open until the client closes it
};

class FakeService {
 public:
  // `answer` gets the request head as it came and returns what to write back.
  using Script = std::function<FakeReply(const std::string& head)>;

  FakeService(int port, Script answer);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  bool listening() const { return listening_; }
  // The request targets seen so far, in order.
  std::vector<std::string> targets() const;

 private:
  void serve();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  int port_;
  Script answer_;
  bool listening_ = false;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

// The value of the query parameter `name` in the target of a request head (undecoded).
std::string queryValue(const std::string& head, const std::string& name);

}  // namespace vlet::e2e
