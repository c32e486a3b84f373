// The interrupting signals on POSIX hosts. The handler does only what is safe in one: it
// unlinks a path prepared beforehand, writes a line feed, and raises the signal again with
// its default action, so that the process ends as the signal asks.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <tuple>

#include "client/interruption.h"

namespace vlet::client {
namespace {

std::array<char, PATH_MAX> gPath{};
volatile sig_atomic_t gRemove = 0;
volatile sig_atomic_t gLineOpen = 0;

extern "C" void onInterruption(int signal) {
  if (gLineOpen != 0) std::ignore = ::write(STDERR_FILENO, "\n", 1);
  if (gRemove != 0) ::unlink(gPath.data());
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void installInterruptionHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second signal waits until the first has removed the file.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
  // A path too long for the buffer could not have been created in the first place.
  if (path.size() >= gPath.size()) return;
  gRemove = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(gPath.data(), path.c_str(), path.size() + 1);
  // The handler must see the whole path once it sees the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gRemove = 1;
}

RemoveOnInterrupt::~RemoveOnInterrupt() { gRemove = 0; }

void setProgressLineOpen(bool open) { gLineOpen = open ? 1 : 0; }

}  // namespace vlet::client
