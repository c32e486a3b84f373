#include "client/partial_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "base/system_error.h"
#include "signature/crypto.h"
#include "signature/signature_digest.h"

namespace vlet::client {
PartialFile::PartialFile(std::string target, std::string temporaryPath, File file)
    : target_(std::move(target)),
      temporaryPath_(std::move(temporaryPath)),
      file_(std::move(file)) {}

PartialFile::PartialFile(PartialFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      file_(std::move(other.file_)),
      committed_(other.committed_) {
  // The moved-from object must not remove the file it no longer owns.
  other.committed_ = true;
}

PartialFile::~PartialFile() {
  if (committed_) return;
  file_.close();
  ::unlink(temporaryPath_.c_str());
}

Result<PartialFile> PartialFile::createBeside(const std::string& target) {
  // A name already taken (a file left by a crashed run) is passed over for a fresh one.
  constexpr int kAttempts = 8;
  std::string path;
  int error = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::array<unsigned char, 4> suffix{};
    if (auto drawn = fillSecureRandom(suffix); !drawn)
      return fail("create " + target + ": " + drawn.error().text);
    path = target + ".part-" + toLowerHex(suffix);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return PartialFile(target, path, File::adopt(fd));
    error = errno;
    if (error != EEXIST) break;
  }
  return failSystem("create " + path, error);
}

Result<void> PartialFile::write(std::span<const char> bytes) {
  auto written = file_.writeAll(std::as_bytes(bytes));
  if (written) return {};
  // The file owner does not know our path: put it in the place of its bare "write".
  std::string_view cause = written.error().text;
  if (cause.starts_with("write: ")) cause.remove_prefix(7);
  return fail("write " + temporaryPath_ + ": " + std::string(cause));
}

Result<void> PartialFile::commitAs(const std::string& target) {
  if (::fsync(static_cast<int>(file_.native())) != 0)
    return failSystem("write " + temporaryPath_, errno);
  file_.close();
  if (::rename(temporaryPath_.c_str(), target.c_str()) != 0)
    return failSystem("rename " + temporaryPath_, errno);
  committed_ = true;
  return {};
}

std::string progressLine(std::uint64_t received, std::optional<std::uint64_t> total) {
  constexpr double kMiB = 1024.0 * 1024.0;
  char amount[64];
  if (!total || *total == 0) {
    std::snprintf(amount, sizeof amount, "\r%.1f MiB", static_cast<double>(received) / kMiB);
    return amount;
  }
  constexpr std::size_t kBarWidth = 30;
  const double share = std::min(1.0, static_cast<double>(received) / static_cast<double>(*total));
  const auto filled = static_cast<std::size_t>(share * kBarWidth);
  std::snprintf(amount, sizeof amount, "] %3d%%  %.1f of %.1f MiB", static_cast<int>(share * 100),
                static_cast<double>(received) / kMiB, static_cast<double>(*total) / kMiB);
  return "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + amount;
}

}  // namespace vlet::client
