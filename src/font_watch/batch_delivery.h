// Hands out the batches a ChangeBatcher gathers, each once it is due, from a timer on the
// watcher's I/O context. Every host's watcher feeds its changes through one.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <string>
#include <utility>

#include "font_watch/change_batcher.h"
#include "font_watch/font_changes.h"

namespace vlet::fontwatch {

class BatchDelivery {
 public:
  using Clock = ChangeBatcher::Clock;
  using OnChanges = std::function<void(FontChanges)>;

  // `onChanges` is called on `io` with each batch that comes due; `io` must outlive this.
  BatchDelivery(boost::asio::io_context& io, BatchDelays delays, OnChanges onChanges);
  BatchDelivery(const BatchDelivery&) = delete;
  BatchDelivery& operator=(const BatchDelivery&) = delete;

  void add(std::string path, Clock::time_point now) { batcher_.add(std::move(path), now); }
  void addOverflow(Clock::time_point now) { batcher_.addOverflow(now); }

  // Sets the timer for the batch gathered so far; call after each round of changes.
  void schedule();

 private:
  void deliverIfDue();

  boost::asio::steady_timer timer_;
  ChangeBatcher batcher_;
  OnChanges onChanges_;
};

}  // namespace vlet::fontwatch
