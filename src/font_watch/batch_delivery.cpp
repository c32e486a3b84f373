#include "font_watch/batch_delivery.h"

#include <utility>

namespace vlet::fontwatch {

BatchDelivery::BatchDelivery(boost::asio::io_context& io, BatchDelays delays,
                             OnChanges onChanges)
    : timer_(io), batcher_(delays), onChanges_(std::move(onChanges)) {}

void BatchDelivery::schedule() {
  const auto due = batcher_.due();
  if (!due) return;
  timer_.expires_at(*due);
  timer_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;  // set anew, or the watcher is going
    deliverIfDue();
  });
}

void BatchDelivery::deliverIfDue() {
  const auto due = batcher_.due();
  if (!due) return;
  if (Clock::now() < *due) return schedule();
  onChanges_(batcher_.take());
}

}  // namespace vlet::fontwatch
