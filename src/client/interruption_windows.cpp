// The interruptions on Windows: Ctrl-C, Ctrl-Break and the closing of the console window.
// Windows calls the handler on a thread of its own; it removes the partial file (opened
// sharing deletion, so the removal takes effect once the process has let go of it), ends an
// open progress line and ends the process with the status a Ctrl-C gives.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "base/utf16_windows.h"
#include "client/interruption.h"

namespace vlet::client {
namespace {

// STATUS_CONTROL_C_EXIT: what a console program ended by Ctrl-C reports.
constexpr UINT kInterruptedStatus = 0xC000013A;

std::mutex gMutex;
std::wstring gPath;  // empty when there is nothing to remove
std::atomic<bool> gLineOpen{false};

BOOL WINAPI onInterruption(DWORD /*event*/) {
  {
    const std::lock_guard lock(gMutex);
    if (!gPath.empty()) ::DeleteFileW(gPath.c_str());
    if (gLineOpen) {
      DWORD written = 0;
      ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "\n", 1, &written, nullptr);
    }
  }
  ::ExitProcess(kInterruptedStatus);
}

}  // namespace

void installInterruptionHandlers() { ::SetConsoleCtrlHandler(onInterruption, TRUE); }

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
  const std::lock_guard lock(gMutex);
  gPath = toUtf16(path);
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  const std::lock_guard lock(gMutex);
  gPath.clear();
}

void setProgressLineOpen(bool open) { gLineOpen = open; }

}  // namespace vlet::client
