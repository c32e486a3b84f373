// ReadDirectoryChangesW on each root with its whole subtree, overlapped, its completions
// coming through the watcher's I/O context (an I/O completion port); a missing root is watched
// for through its nearest existing parent. Windows tells of a write as it happens, not of the
// close that ends it: the batches gather a file's writes into one change.
#include <windows.h>

#include <boost/asio/post.hpp>
#include <boost/asio/windows/overlapped_ptr.hpp>
#include <boost/asio/windows/random_access_handle.hpp>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "discovery/font_files.h"
#include "font_watch/batch_delivery.h"
#include "font_watch/font_change_watcher.h"

namespace vlet::fontwatch {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
using boost::system::error_code;
using Clock = ChangeBatcher::Clock;

// Below a root: names made, removed and renamed, and files written.
constexpr DWORD kInsideFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;
// A missing root's nearest existing parent: folders made or renamed in it.
constexpr DWORD kParentFilter = FILE_NOTIFY_CHANGE_DIR_NAME;
// What the system may report in one completion; more is an overflow.
constexpr std::size_t kBufferBytes = 64 * 1024;

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(toUtf16(path)), ec);
}

bool isAtOrBelow(const std::string& path, const std::string& dir) {
  return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '\\');
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos || slash == 0) return std::string();
  // "C:\" keeps its separator: "C:" alone names the drive's current folder.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

}  // namespace

struct FontChangeWatcher::Host {
  // One directory handle and the read that waits on it.
  struct Watch {
    Watch(net::io_context& io, std::string dirPath, bool isInside)
        : handle(io), path(std::move(dirPath)), inside(isInside) {}
    net::windows::random_access_handle handle;
    std::string path;
    bool inside;  // a root watched with its subtree, not a missing root's parent
    alignas(DWORD) std::byte buffer[kBufferBytes];
  };

  Host(net::io_context& context, std::vector<std::string> watchedRoots, OnChanges changes,
       BatchDelays delays)
      : io(context),
        roots(std::move(watchedRoots)),
        batches(context, delays, std::move(changes)) {}

  void setUp(const std::function<void()>& onWatching) {
    refreshRoots(Clock::now());
    setUpDone = true;
    onWatching();
  }

  // Opens `dir` for reading its changes; nothing when it cannot be opened (gone already).
  std::shared_ptr<Watch> open(const std::string& dir, bool inside) {
    HANDLE handle =
        ::CreateFileW(toUtf16(dir).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto watch = std::make_shared<Watch>(io, dir, inside);
    error_code ec;
    watch->handle.assign(handle, ec);  // owns the handle from here, or failed and left it
    if (ec) {
      ::CloseHandle(handle);
      return nullptr;
    }
    return watch;
  }

  void read(const std::shared_ptr<Watch>& watch) {
    net::windows::overlapped_ptr pending(
        // Holds the watch, and with it the buffer the system writes into, until the read ends.
        io, [this, watch](error_code ec, std::size_t n) {
          if (ec == net::error::operation_aborted) return;  // closed: the watch or watcher goes
          onCompletion(watch, ec, n);
        });
    const BOOL started = ::ReadDirectoryChangesW(
        watch->handle.native_handle(), watch->buffer, sizeof watch->buffer, watch->inside,
        watch->inside ? kInsideFilter : kParentFilter, nullptr, pending.get(), nullptr);
    if (!started) {
      pending.complete(
          error_code(static_cast<int>(::GetLastError()), net::error::get_system_category()), 0);
      return;
    }
    pending.release();
  }

  void onCompletion(const std::shared_ptr<Watch>& watch, error_code ec, std::size_t n) {
    const auto now = Clock::now();
    if (!watch->inside) {
      // Something was made or renamed next to a missing root: look for the roots again.
      if (!ec) read(watch);
      refreshRoots(now);
      return batches.schedule();
    }
    if (ec && ec.value() != ERROR_NOTIFY_ENUM_DIR) {
      // The root itself went (the read fails once its folder is deleted or moved).
      batches.add(watch->path, now);
      forget(watch);
      refreshRoots(now);
      return batches.schedule();
    }
    if (ec || n == 0) {
      // More changed than the buffer could hold: only "something changed" is known.
      batches.addOverflow(now);
      rememberFolders(watch->path);
    } else {
      readChanges(*watch, n, now);
    }
    read(watch);
    if (!isDirectory(watch->path)) {
      batches.add(watch->path, now);
      forget(watch);
      refreshRoots(now);
    }
    batches.schedule();
  }

  void readChanges(const Watch& watch, std::size_t n, Clock::time_point now) {
    constexpr std::size_t kHeadBytes = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    for (std::size_t at = 0; at + kHeadBytes <= n;) {
      FILE_NOTIFY_INFORMATION info{};
      std::memcpy(&info, watch.buffer + at, kHeadBytes);
      const std::size_t nameAt = at + kHeadBytes;
      if (nameAt + info.FileNameLength > n) break;  // a record cut short: not ours to read on
      std::wstring name(info.FileNameLength / sizeof(wchar_t), L'\0');
      std::memcpy(name.data(), watch.buffer + nameAt, info.FileNameLength);
      onChange(info.Action, watch.path + "\\" + toUtf8(name), now);
      if (info.NextEntryOffset == 0) break;
      at += info.NextEntryOffset;
    }
  }

  void onChange(DWORD action, const std::string& path, Clock::time_point now) {
    const bool arrived = action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME;
    const bool went = action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME;
    if (arrived && isDirectory(path)) {
      folders.insert(path);
      return reportFontsBelow(path, now);
    }
    if (went && folders.contains(path)) {
      std::erase_if(folders, [&](const std::string& folder) { return isAtOrBelow(folder, path); });
      return batches.add(path, now);
    }
    if ((arrived || went || action == FILE_ACTION_MODIFIED) && discovery::isFontFile(path))
      batches.add(path, now);
  }

  // Reports the font files below a folder that arrived, and remembers its folders, whose
  // going is then a change (Windows says only that a name went, not what it named).
  void reportFontsBelow(const std::string& dir, Clock::time_point now) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fs::path(toUtf16(dir)), ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string path = toUtf8(it->path().wstring());
      std::error_code kindFailed;
      if (it->is_directory(kindFailed)) {
        folders.insert(path);
      } else if (discovery::isFontFile(path)) {
        batches.add(path, now);
      }
    }
  }

  void rememberFolders(const std::string& root) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fs::path(toUtf16(root)), ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code kindFailed;
      if (it->is_directory(kindFailed)) folders.insert(toUtf8(it->path().wstring()));
    }
  }

  bool isWatchedInside(const std::string& root) const {
    for (const auto& watch : watches)
      if (watch->inside && watch->path == root) return true;
    return false;
  }

  // Each root that exists is watched with its subtree (its fonts reported, unless this is the
  // first look); each missing one through its nearest existing parent. Parents no longer on
  // the way to a missing root are closed.
  void refreshRoots(Clock::time_point now) {
    std::set<std::string> parents;
    for (const auto& root : roots) {
      if (isWatchedInside(root)) continue;
      if (auto parent = watchForRoot(root, now)) parents.insert(std::move(*parent));
    }
    std::vector<std::shared_ptr<Watch>> unneeded;
    for (const auto& watch : watches)
      if (!watch->inside && !parents.contains(watch->path)) unneeded.push_back(watch);
    for (const auto& watch : unneeded) forget(watch);
  }

  std::optional<std::string> watchForRoot(const std::string& root, Clock::time_point now) {
    for (;;) {
      if (isDirectory(root)) {
        auto watch = open(root, true);
        if (!watch) return std::nullopt;  // cannot be read: left unwatched
        watches.push_back(watch);
        read(watch);
        if (setUpDone) {
          reportFontsBelow(root, now);
        } else {
          rememberFolders(root);
        }
        return std::nullopt;
      }
      std::string parent = parentOf(root);
      while (!parent.empty() && !isDirectory(parent)) parent = parentOf(parent);
      if (parent.empty()) return std::nullopt;  // nothing of the path exists to watch
      for (const auto& watch : watches)
        if (!watch->inside && watch->path == parent) return parent;
      auto watch = open(parent, false);
      if (!watch) return std::nullopt;
      watches.push_back(watch);
      read(watch);
      // Looked for again: a folder below `parent` made before the read began would go unseen.
    }
  }

  void forget(const std::shared_ptr<Watch>& watch) {
    error_code ignored;
    watch->handle.close(ignored);
    std::erase(watches, watch);
    if (watch->inside)
      std::erase_if(folders,
                    [&](const std::string& folder) { return isAtOrBelow(folder, watch->path); });
  }

  ~Host() {
    for (const auto& watch : watches) {
      error_code ignored;
      watch->handle.close(ignored);
    }
  }

  net::io_context& io;
  std::vector<std::string> roots;
  BatchDelivery batches;
  std::vector<std::shared_ptr<Watch>> watches;
  std::set<std::string> folders;  // every folder below the watched roots, as last seen
  bool setUpDone = false;
};

FontChangeWatcher::FontChangeWatcher(net::io_context& io, std::vector<std::string> roots,
                                     OnChanges onChanges, BatchDelays delays)
    : host_(std::make_unique<Host>(io, std::move(roots), std::move(onChanges), delays)) {}

FontChangeWatcher::~FontChangeWatcher() = default;

Result<void> FontChangeWatcher::start(std::function<void()> onWatching) {
  net::post(host_->io,
            [host = host_.get(), onWatching = std::move(onWatching)] { host->setUp(onWatching); });
  return {};
}

}  // namespace vlet::fontwatch
