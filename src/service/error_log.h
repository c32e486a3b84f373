// A copy of the service's standard error in a file, for a host where a windowless program's
// standard error reaches nobody: each line with a time stamp, the file kept under a size limit
// by dropping its older half. Nothing per request is written to standard error, so the file
// only grows with starts and failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vlet {

inline constexpr std::uintmax_t kErrorLogLimit = 1u << 20;

// "2026-12-15T03:30:12Z": the time in UTC, to the second.
std::string logTimeStamp(std::chrono::system_clock::time_point when);

// Appends "<time stamp> <line>\n" to the first of `candidates` that can be opened for
// appending, creating the file (and the folder it names, when missing). When the file would
// grow to `limit` bytes or more, its older half is dropped first, cut at a line's start. Fails
// with the last candidate's error ("open <path>: <cause>") when none can be written.
[[nodiscard]] Result<void> appendLogLine(const std::vector<std::filesystem::path>& candidates,
                                         std::string_view line,
                                         std::chrono::system_clock::time_point when,
                                         std::uintmax_t limit = kErrorLogLimit);

// A stream buffer that passes every byte on to `original` unchanged and hands each complete
// line to appendLogLine. A line that cannot be logged is still written to `original`, which
// the caller keeps owning. Safe to write to from several threads.
class LoggingBuffer : public std::streambuf {
 public:
  LoggingBuffer(std::streambuf* original, std::vector<std::filesystem::path> candidates,
                std::uintmax_t limit = kErrorLogLimit);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void take(std::string_view bytes);

  std::mutex mutex_;
  std::streambuf* original_;
  std::vector<std::filesystem::path> candidates_;
  std::uintmax_t limit_;
  std::string pending_;  // the start of a line not yet ended
};

// While it lives, what `stream` is given also goes to the log at `candidates`; the stream gets
// its own buffer back at the end.
class StreamLogCopy {
 public:
  StreamLogCopy(std::ostream& stream, std::vector<std::filesystem::path> candidates);
  ~StreamLogCopy();
  StreamLogCopy(const StreamLogCopy&) = delete;
  StreamLogCopy& operator=(const StreamLogCopy&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* original_;
  LoggingBuffer buffer_;
};

}  // namespace vlet
