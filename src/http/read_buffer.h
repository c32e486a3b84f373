// A connection's read buffer. It starts small and grows only as a request head grows, so a
// long head costs about its own length; what it holds past a small first share is drawn from
// the server's HeadBudget while a head is being read, and a buffer grown large is let go
// once its head is complete. Internal to the HTTP layer.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <cstddef>

#include "http/head_budget.h"

namespace vlet::http {

class ReadBuffer {
 public:
  // What every connection may hold of a head without drawing on the budget: a request of a
  // usual size is answered however much of the budget others hold.
  static constexpr std::size_t kUncharged = 4 * 1024;

  // `budget` outlives the buffer; the buffer never grows past `largest` bytes.
  ReadBuffer(HeadBudget& budget, std::size_t largest) noexcept;
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  // The bytes read and not yet consumed. Bodies are read through it directly, a piece at a
  // time, and dropped as they pass.
  boost::beast::flat_buffer& bytes() { return buffer_; }

  enum class Room {
    kReady,       // room() has space to read into
    kFull,        // the buffer is as large as it may be and full
    kOverBudget,  // growing would take more than the budget has left
  };
  // Before reading more of a head: makes free room at the end, growing the buffer when little
  // is left (doubling while small, then 64 KiB at a time), and draws what the buffer holds
  // past kUncharged from the budget. Unless kReady, nothing changes.
  Room makeRoomForHead();
  // The free room made by makeRoomForHead: read into it, then commit what was read.
  boost::asio::mutable_buffer room();
  void commit(std::size_t n) { buffer_.commit(n); }

  // The head is complete: gives its share back to the budget, and a buffer grown past
  // kUncharged keeps only what it still holds (the start of a body or of the next request).
  void headDone();
  // The connection reads no more: gives everything back.
  void release() noexcept;

  // What the buffer draws from the budget now.
  std::size_t charged() const { return charged_; }

 private:
  bool chargeFor(std::size_t capacity);
  void shrink() noexcept;

  HeadBudget& budget_;
  const std::size_t largest_;
  std::size_t charged_ = 0;
  boost::beast::flat_buffer buffer_;
};

}  // namespace vlet::http
