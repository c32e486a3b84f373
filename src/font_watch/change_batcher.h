// Gathers changes into batches: a batch is due once no change has come for a quiet spell, and
// at the latest a fixed time after its first change, so a steady trickle still comes out.
// A plain value that keeps no time of its own: BatchDelivery (batch_delivery.h) drives it
// with its timer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>

#include "font_watch/font_changes.h"

namespace vlet::fontwatch {

struct BatchDelays {
  // A batch is due this long after its last change...
  std::chrono::milliseconds quiet{200};
  // ...or this long after its first, whichever is sooner.
  std::chrono::milliseconds most{1000};
};

class ChangeBatcher {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChangeBatcher(BatchDelays delays = {}) : delays_(delays) {}

  // Adds a changed path (kept once however often it changes) at `now`.
  void add(std::string path, Clock::time_point now);
  // Notes that notifications were lost at `now`.
  void addOverflow(Clock::time_point now);

  // When the batch gathered so far is due; nothing when there is none.
  std::optional<Clock::time_point> due() const;
  // Hands out the batch gathered so far and starts the next.
  FontChanges take();

 private:
  void noteChange(Clock::time_point now);

  BatchDelays delays_;
  FontChanges pending_;
  std::unordered_set<std::string> seen_;
  bool any_ = false;
  Clock::time_point first_;
  Clock::time_point last_;
};

}  // namespace vlet::fontwatch
