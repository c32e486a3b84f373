#include "font_watch/change_batcher.h"

#include <algorithm>
#include <utility>

namespace vlet::fontwatch {

void ChangeBatcher::noteChange(Clock::time_point now) {
  if (!any_) first_ = now;
  any_ = true;
  last_ = now;
}

void ChangeBatcher::add(std::string path, Clock::time_point now) {
  noteChange(now);
  if (seen_.insert(path).second) pending_.paths.push_back(std::move(path));
}

void ChangeBatcher::addOverflow(Clock::time_point now) {
  noteChange(now);
  pending_.overflow = true;
}

std::optional<ChangeBatcher::Clock::time_point> ChangeBatcher::due() const {
  if (!any_) return std::nullopt;
  return std::min(last_ + delays_.quiet, first_ + delays_.most);
}

FontChanges ChangeBatcher::take() {
  FontChanges batch = std::exchange(pending_, FontChanges{});
  seen_.clear();
  any_ = false;
  return batch;
}

}  // namespace vlet::fontwatch
