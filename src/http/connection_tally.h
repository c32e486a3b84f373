// Counts a server's open connections and tells when so many of them have closed that the
// memory they held is worth handing back to the system. Returning memory walks the whole heap,
// so it is done once after many connections went, never for each one. Internal to the HTTP
// layer.
#pragma once

#include <cstddef>
#include <mutex>

namespace vlet::http {

class ConnectionTally {
 public:
  // Fewer connections closing than this since the most seen open is not worth a walk over
  // the heap.
  static constexpr std::size_t kLeastDrop = 256;

  // Safe from any thread.
  void opened() noexcept;
  // True when memory should be returned now: the number open has fallen by at least
  // kLeastDrop, and to half or less, from the most open since memory was last returned.
  // Safe from any thread.
  [[nodiscard]] bool closed() noexcept;
  // How many are open now. Safe from any thread.
  std::size_t open() noexcept;

 private:
  std::mutex mutex_;
  std::size_t open_ = 0;
  std::size_t most_ = 0;  // the most open since memory was last returned
};

}  // namespace vlet::http
