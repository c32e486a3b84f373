// inotify: one watch per directory below the roots, added as folders appear and removed as
// they go; a root that is missing is watched for through its nearest existing parent. The
// descriptor is read through Asio on the watcher's I/O context, never by a thread of its own.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/system_error.h"
#include "discovery/font_files.h"
#include "font_watch/batch_delivery.h"
#include "font_watch/font_change_watcher.h"

namespace vlet::fontwatch {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
using boost::system::error_code;
using Clock = ChangeBatcher::Clock;

// Below a root: what makes a font file appear, disappear or change, and the directory's own
// end. IN_CLOSE_WRITE rather than IN_MODIFY: a file being written is one change, when it is
// closed, not one per write.
constexpr std::uint32_t kInsideMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                      IN_MASK_ADD;
// A missing root's nearest existing parent: only what could bring the root (or the next folder
// on the way to it) into being, and the parent's own end.
constexpr std::uint32_t kParentMask =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// What one read takes of the queue at most.
constexpr std::size_t kReadPiece = 64 * 1024;

bool isLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool isAtOrBelow(const std::string& path, const std::string& dir) {
  return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

}  // namespace

struct FontChangeWatcher::Host {
  struct Watch {
    std::string path;
    bool inside = false;  // below a root, not only a missing root's parent
  };

  Host(net::io_context& io, std::vector<std::string> watchedRoots, OnChanges changes,
       BatchDelays delays)
      : descriptor(io),
        roots(std::move(watchedRoots)),
        batches(io, delays, std::move(changes)) {}

  int fd() { return descriptor.native_handle(); }

  void setUp(const std::function<void()>& onWatching) {
    refreshRoots(Clock::now());
    setUpDone = true;
    awaitEvents();
    onWatching();
  }

  void awaitEvents() {
    descriptor.async_wait(net::posix::descriptor_base::wait_read, [this](error_code ec) {
      if (ec) return;  // closed: the watcher is going
      readEvents();
      awaitEvents();
    });
  }

  void readEvents() {
    alignas(inotify_event) std::array<char, kReadPiece> buffer;
    const auto now = Clock::now();
    for (;;) {
      const ssize_t n = ::read(fd(), buffer.data(), buffer.size());
      if (n <= 0) break;  // nothing more for now (EAGAIN), or the descriptor failed
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buffer.data() + at, sizeof event);
        const char* name = buffer.data() + at + sizeof event;
        onEvent(event, event.len > 0 ? std::string(name) : std::string(), now);
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    batches.schedule();
  }

  void onEvent(const inotify_event& event, const std::string& name, Clock::time_point now) {
    if (event.mask & IN_Q_OVERFLOW) return onOverflow(now);
    const auto found = watches.find(event.wd);
    if (found == watches.end()) return;
    const Watch watch = found->second;
    if (event.mask & IN_IGNORED) {
      forget(event.wd);
      return refreshRoots(now);
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return onDirectoryGone(watch, now);
    if (name.empty()) return;
    const std::string path = watch.path + "/" + name;
    const bool isDir = (event.mask & IN_ISDIR) != 0;
    const bool arrived = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
    if (!watch.inside) {
      if (isDir && arrived) refreshRoots(now);
      return;
    }
    if (isDir) {
      if (arrived) {
        watchTree(path, now, true);
      } else {
        removeAtOrBelow(path);
        batches.add(path, now);
      }
      return;
    }
    if (!discovery::isFontFile(name)) return;
    // A file made by writing comes with IN_CLOSE_WRITE; a link made in place comes only with
    // its creation.
    if ((event.mask & IN_CREATE) && !isLink(path)) return;
    batches.add(path, now);
  }

  // The queue overflowed: what changed is lost, and so may be folders made meanwhile, which
  // are looked for again (adding a watch that exists changes nothing).
  void onOverflow(Clock::time_point now) {
    batches.addOverflow(now);
    for (const auto& root : roots)
      if (isWatchedInside(root)) watchTree(root, now, false);
    refreshRoots(now);
  }

  // A root that went is a change of its own; a folder below one is reported by its parent.
  void onDirectoryGone(const Watch& watch, Clock::time_point now) {
    if (watch.inside && !isRoot(watch.path)) return;
    if (watch.inside) batches.add(watch.path, now);
    removeAtOrBelow(watch.path);
    refreshRoots(now);
  }

  bool isRoot(const std::string& path) const {
    for (const auto& root : roots)
      if (root == path) return true;
    return false;
  }

  bool isWatchedInside(const std::string& path) const {
    const auto found = byPath.find(path);
    return found != byPath.end() && watches.at(found->second).inside;
  }

  // Watches `dir` and every folder below it (links are not followed), reporting the font
  // files found when `report` (a folder that arrived brings them).
  void watchTree(const std::string& dir, Clock::time_point now, bool report) {
    const int wd = ::inotify_add_watch(fd(), dir.c_str(), kInsideMask);
    // Gone again already, or no watch left to have: what lies below goes unwatched.
    if (wd < 0) return;
    remember(wd, dir, true);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::string path = dir + "/" + name;
      std::error_code kindFailed;
      if (!it->is_symlink(kindFailed) && it->is_directory(kindFailed)) {
        watchTree(path, now, report);
        continue;
      }
      if (report && discovery::isFontFile(name)) batches.add(path, now);
    }
  }

  // Each missing root is watched for through its nearest existing parent; a root that exists
  // is watched below (and its fonts reported, unless this is the first look). Parents no
  // longer on the way to a missing root stop being watched.
  void refreshRoots(Clock::time_point now) {
    std::unordered_set<std::string> parents;
    for (const auto& root : roots) {
      if (isWatchedInside(root)) continue;
      if (auto parent = watchForRoot(root, now)) parents.insert(std::move(*parent));
    }
    std::vector<int> unneeded;
    for (const auto& [wd, watch] : watches)
      if (!watch.inside && !parents.contains(watch.path)) unneeded.push_back(wd);
    for (int wd : unneeded) {
      ::inotify_rm_watch(fd(), wd);
      forget(wd);
    }
  }

  // Watches `root`, or else its nearest existing parent, and returns that parent. A folder on
  // the way may appear between looking and watching, so the look is made again after each
  // watch until it settles.
  std::optional<std::string> watchForRoot(const std::string& root, Clock::time_point now) {
    for (;;) {
      if (isDirectory(root)) {
        watchTree(root, now, setUpDone);
        return std::nullopt;
      }
      fs::path parent = fs::path(root).parent_path();
      while (!parent.empty() && !isDirectory(parent.string()) && parent != parent.parent_path())
        parent = parent.parent_path();
      const std::string dir = parent.empty() ? std::string(".") : parent.string();
      if (!isDirectory(dir)) return std::nullopt;  // nothing of the path exists to watch
      const auto known = byPath.find(dir);
      if (known != byPath.end()) return dir;
      const int wd = ::inotify_add_watch(fd(), dir.c_str(), kParentMask);
      if (wd < 0) return std::nullopt;
      remember(wd, dir, false);
      // Looked for again: a folder below `dir` made before the watch took would go unseen.
    }
  }

  void remember(int wd, const std::string& path, bool inside) {
    auto [at, added] = watches.try_emplace(wd, Watch{path, inside});
    if (!added) {
      if (at->second.path != path) byPath.erase(at->second.path);
      at->second.path = path;
      at->second.inside = at->second.inside || inside;
    }
    byPath[path] = wd;
  }

  void forget(int wd) {
    const auto found = watches.find(wd);
    if (found == watches.end()) return;
    const auto byName = byPath.find(found->second.path);
    if (byName != byPath.end() && byName->second == wd) byPath.erase(byName);
    watches.erase(found);
  }

  void removeAtOrBelow(const std::string& dir) {
    std::vector<int> below;
    for (const auto& [wd, watch] : watches)
      if (isAtOrBelow(watch.path, dir)) below.push_back(wd);
    for (int wd : below) {
      ::inotify_rm_watch(fd(), wd);
      forget(wd);
    }
  }

  net::posix::stream_descriptor descriptor;
  std::vector<std::string> roots;
  BatchDelivery batches;
  std::unordered_map<int, Watch> watches;
  std::unordered_map<std::string, int> byPath;
  bool setUpDone = false;
};

FontChangeWatcher::FontChangeWatcher(net::io_context& io, std::vector<std::string> roots,
                                     OnChanges onChanges, BatchDelays delays)
    : host_(std::make_unique<Host>(io, std::move(roots), std::move(onChanges), delays)) {}

FontChangeWatcher::~FontChangeWatcher() = default;

Result<void> FontChangeWatcher::start(std::function<void()> onWatching) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return failSystem("watch font directories", errno);
  error_code ec;
  host_->descriptor.assign(fd, ec);  // owns fd from here, or failed and left it to us
  if (ec) {
    ::close(fd);
    return fail("watch font directories: " + ec.message());
  }
  net::post(host_->descriptor.get_executor(),
            [host = host_.get(), onWatching = std::move(onWatching)] { host->setUp(onWatching); });
  return {};
}

}  // namespace vlet::fontwatch
