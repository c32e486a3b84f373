// The mapping and its bus-error guard. When a mapped file is truncated, touching a page past
// its new end raises SIGBUS. The handler, for a fault inside the calling thread's guarded
// mapping, maps a page of zeros over the faulting page and notes the fault; the interrupted
// read then resumes on zeros. Any other SIGBUS goes to the handler installed before ours, or
// keeps its default, fatal meaning.
#include "base/mapped_file_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>

#include "base/file.h"
#include "base/mapped_file.h"
#include "base/system_error.h"

namespace vlet {
namespace {

struct Guard {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  volatile sig_atomic_t faulted = 0;
};

// Lives in the executable's static TLS block, so reading it from a signal handler needs no
// allocation.
thread_local Guard* activeGuard = nullptr;

// What SIGBUS did before our handler took it over. Written before our handler is installed,
// read only by it.
struct sigaction earlierBusAction {};

// Hands a fault that is not ours to the earlier handler, as if ours were not there.
void passOnBusError(int signal, siginfo_t* info, void* context) {
  if ((earlierBusAction.sa_flags & SA_SIGINFO) != 0) {
    earlierBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (earlierBusAction.sa_handler != SIG_DFL && earlierBusAction.sa_handler != SIG_IGN) {
    earlierBusAction.sa_handler(signal);
    return;
  }
  // A fault cannot be ignored: returning would only run the faulting read again.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void onBusError(int signal, siginfo_t* info, void* context) {
  Guard* guard = activeGuard;
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (guard != nullptr && address >= guard->begin && address < guard->end) {
    auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(address & ~(page - 1));
    // mmap is a plain system call here; it replaces the vanished page with zeros.
    if (::mmap(start, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      guard->faulted = 1;
      return;
    }
  }
  passOnBusError(signal, info, context);
}

}  // namespace

void installBusErrorHandler() {
  static std::mutex installing;
  std::lock_guard lock(installing);
  struct sigaction current {};
  if (::sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
      current.sa_sigaction == onBusError) {
    return;
  }
  earlierBusAction = current;
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

Result<MappedFile> MappedFile::map(const File& file, const std::string& path) {
  auto size = file.size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  MappedFile mapped;
  if (*size == 0) return mapped;
  void* data = ::mmap(nullptr, static_cast<std::size_t>(*size), PROT_READ, MAP_PRIVATE,
                      static_cast<int>(file.native()), 0);
  // ENOMEM here says the address space has no room for a file this large, not that the
  // process ran out of memory: smaller files still map, so this failure is the file's alone.
  if (data == MAP_FAILED) {
    auto failed = failSystem("map " + path, errno);
    failed.error().kind = ErrorKind::kOther;
    return failed;
  }
  mapped.data_ = data;
  mapped.size_ = static_cast<std::size_t>(*size);
  return mapped;
}

bool MappedFile::guardedRead(const std::function<void()>& work) const {
  Guard guard;
  guard.begin = reinterpret_cast<std::uintptr_t>(data_);
  guard.end = guard.begin + size_;
  Guard* outer = std::exchange(activeGuard, &guard);
  struct Restore {
    Guard* outer;
    ~Restore() { activeGuard = outer; }
  } restore{outer};
  work();
  return guard.faulted == 0;
}

}  // namespace vlet
