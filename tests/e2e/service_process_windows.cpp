// The service as a Windows child process: CreateProcessW in a job object that ends it when the
// test lets go, its standard output and error read through pipes, stopped with
// TerminateProcess, its memory read from the process's counters.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/utf16_windows.h"
#include "service_process.h"

namespace vlet::e2e {
namespace fs = std::filesystem;

namespace {

// The exit status a process stopped by the test gets; the service itself never uses it.
constexpr UINT kStoppedStatus = 255;
// What the harness reports when the executable could not be started at all.
constexpr int kNotStartedStatus = 127;

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// One argument as CommandLineToArgvW and the C runtime split it again: quoted, with the
// backslashes before a quote (and before the closing quote) doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

// "name=value" entries, each ended by a null, and a null after the last, sorted by name
// without regard to letter case as CreateProcessW expects them.
std::wstring environmentBlock(const std::map<std::string, std::string>& environment) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const auto& [name, value] : environment) entries.emplace_back(toUtf16(name), toUtf16(value));
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return ::CompareStringOrdinal(a.first.c_str(), -1, b.first.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& [name, value] : entries) block += name + L"=" + value + L'\0';
  block.push_back(L'\0');
  return block;
}

}  // namespace

// Collects what the child writes to one pipe, on a thread of its own, until the child's end
// closes.
class PipeReader {
 public:
  explicit PipeReader(HANDLE readEnd) : readEnd_(readEnd), thread_([this] { readAll(); }) {}
  ~PipeReader() { thread_.join(); }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // What was read so far; all of it once the child has ended, when the pipe closes soon.
  std::string text(bool childEnded) const {
    std::unique_lock lock(mutex_);
    if (childEnded) closed_.wait_for(lock, std::chrono::seconds(5), [this] { return ended_; });
    return text_;
  }

 private:
  void readAll() {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard lock(mutex_);
      text_.append(buffer, got);
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    closed_.notify_all();
  }

  OwnedHandle readEnd_;
  mutable std::mutex mutex_;
  mutable std::condition_variable closed_;
  std::string text_;
  bool ended_ = false;
  std::thread thread_;
};

struct ServiceProcess::Running {
  OwnedHandle job;
  OwnedHandle process;
  std::unique_ptr<PipeReader> output;
  std::unique_ptr<PipeReader> error;
};

namespace {

// A pipe whose write end the child inherits and whose read end stays with the test.
std::pair<HANDLE, HANDLE> inheritablePipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
    return {nullptr, nullptr};
  }
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  return {readEnd, writeEnd};
}

// A job that ends every process in it when its last handle closes: nothing the test starts
// outlives the test, even when the test itself ends abnormally.
OwnedHandle killingJob() {
  OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job || !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                         sizeof limits))
    ADD_FAILURE() << "no job object: " << ::GetLastError();
  return job;
}

}  // namespace

ServiceProcess::ServiceProcess(const fs::path& workDir,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments, Streams streams)
    : running_(std::make_unique<Running>()) {
  running_->job = killingJob();
  const bool kept = streams == Streams::kKept;
  OwnedHandle childOutput;
  OwnedHandle childError;
  OwnedHandle childInput;
  if (kept) {
    auto [outputRead, outputWrite] = inheritablePipe();
    auto [errorRead, errorWrite] = inheritablePipe();
    childOutput.reset(outputWrite);
    childError.reset(errorWrite);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    childInput.reset(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr));
    // The readers own the read ends from here on, so they close on every way out.
    running_->output = std::make_unique<PipeReader>(outputRead);
    running_->error = std::make_unique<PipeReader>(errorRead);
  }

  const std::wstring executable = toUtf16(VLET_EXECUTABLE);
  std::wstring commandLine = quoted(executable);
  for (const auto& argument : arguments) commandLine += L" " + quoted(toUtf16(argument));
  std::wstring block = environmentBlock(environment);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (kept) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.get();
    startup.hStdOutput = childOutput.get();
    startup.hStdError = childError.get();
  }
  PROCESS_INFORMATION started{};
  // Started suspended, so that it is in the job before it can run. The only inheritable
  // handles are the three above: the tests start their processes from one thread.
  if (!::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, kept,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, block.data(),
                        workDir.wstring().c_str(), &startup, &started)) {
    ADD_FAILURE() << "cannot start " << VLET_EXECUTABLE << ": " << ::GetLastError();
    status_ = kNotStartedStatus;
    return;
  }
  OwnedHandle thread(started.hThread);
  running_->process.reset(started.hProcess);
  if (!::AssignProcessToJobObject(running_->job.get(), started.hProcess))
    ADD_FAILURE() << "cannot put the service in a job: " << ::GetLastError();
  ::ResumeThread(started.hThread);
}

// The job ends the process if it still runs; the readers then see their pipes close.
ServiceProcess::~ServiceProcess() {
  stop();
  running_->job.reset();
  running_->process.reset();
}

long ServiceProcess::pid() const {
  return running_->process ? static_cast<long>(::GetProcessId(running_->process.get())) : -1;
}

std::optional<int> ServiceProcess::waitForExit(std::chrono::milliseconds limit) {
  if (status_ || !running_->process) return status_;
  if (::WaitForSingleObject(running_->process.get(), static_cast<DWORD>(limit.count())) !=
      WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  if (!::GetExitCodeProcess(running_->process.get(), &code)) return std::nullopt;
  status_ = static_cast<int>(code);
  return status_;
}

void ServiceProcess::stop() {
  if (!running_->process || status_) return;
  ::TerminateProcess(running_->process.get(), kStoppedStatus);
  waitForExit(std::chrono::seconds(5));
}

namespace {

bool hasEnded(HANDLE process) {
  return process == nullptr || ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

}  // namespace

std::string ServiceProcess::standardOutput() const {
  if (!running_->output) return "";
  return running_->output->text(hasEnded(running_->process.get()));
}
std::string ServiceProcess::standardError() const {
  if (!running_->error) return "";
  return running_->error->text(hasEnded(running_->process.get()));
}

long ServiceProcess::residentKiB() const {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!running_->process ||
      !::GetProcessMemoryInfo(running_->process.get(), &counters, sizeof counters))
    return -1;
  return static_cast<long>(counters.WorkingSetSize >> 10);
}

namespace host {

// Windows sockets do not start without SystemRoot in the environment.
std::map<std::string, std::string> baseEnvironment(const fs::path&) {
  wchar_t root[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return {{"SystemRoot", toUtf8(std::wstring_view(root, length))}};
}
}  // namespace host

}  // namespace vlet::e2e
