// Watches the font directories for font files that appear, disappear or are written, through
// the system's own notifications, and hands out the changes in batches (change_batcher.h).
// Each host watches its own way (font_change_watcher_posix.cpp: inotify;
// font_change_watcher_windows.cpp: ReadDirectoryChangesW).
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "font_watch/change_batcher.h"
#include "font_watch/font_changes.h"

namespace vlet::fontwatch {

class FontChangeWatcher {
 public:
  using OnChanges = std::function<void(FontChanges)>;

  // Watches below each of `roots` (a root that does not exist yet is watched for through its
  // nearest existing parent, and watched below once it appears). Everything runs on `io`, from
  // whichever thread runs it; `onChanges` is called there with each batch. `io` must outlive
  // the watcher, and the watcher must be destroyed where `io` runs, or once it no longer runs.
  FontChangeWatcher(boost::asio::io_context& io, std::vector<std::string> roots,
                    OnChanges onChanges, BatchDelays delays = {});
  ~FontChangeWatcher();
  FontChangeWatcher(const FontChangeWatcher&) = delete;
  FontChangeWatcher& operator=(const FontChangeWatcher&) = delete;

  // Opens the system's notifications, and sets out (on `io`) to watch the directories, calling
  // `onWatching` there once the watches are in place: changes made from then on are seen.
  // Fails with "watch font directories: <cause>" when the notifications cannot be had. Call
  // once.
  [[nodiscard]] Result<void> start(std::function<void()> onWatching);

 private:
  struct Host;
  std::unique_ptr<Host> host_;
};

}  // namespace vlet::fontwatch
