// What an interrupted download leaves: nothing. Ctrl-C, a termination or a hang-up ends the
// client at once, so whatever it has begun on disk or on the terminal is set right by the
// signal's handler before the process ends with that signal.
#pragma once

#include <string>

namespace vlet::client {

// Installs the handlers for the interrupting signals (on POSIX hosts SIGINT, SIGTERM and
// SIGHUP). Process-wide: main calls it once, before any command runs.
void installInterruptionHandlers();

// While one lives, an interrupting signal removes the file at `path` before the process ends.
// At most one at a time.
class RemoveOnInterrupt {
 public:
  explicit RemoveOnInterrupt(const std::string& path);
  ~RemoveOnInterrupt();
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;
};

// Whether a progress line stands unfinished on standard error: an interrupting signal then
// ends it, so the shell's prompt starts on a line of its own.
void setProgressLineOpen(bool open);

}  // namespace vlet::client
