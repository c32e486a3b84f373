#include "client/partial_file.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "client/partial_file_host.h"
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
  removeFile(temporaryPath_);
}

Result<PartialFile> PartialFile::createBeside(const std::string& target) {
  // A name already taken (a file left by a crashed run) is passed over for a fresh one.
  constexpr int kAttempts = 8;
  Result<File> created = fail("create " + target + ": no attempt");
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::array<unsigned char, 4> suffix{};
    if (auto drawn = fillSecureRandom(suffix); !drawn)
      return std::unexpected(drawn.error().withContext("create " + target));
    std::string path = target + ".part-" + toLowerHex(suffix);
    created = createNewFile(path);
    if (created) return PartialFile(target, std::move(path), std::move(*created));
    if (created.error().kind != ErrorKind::kAlreadyExists) break;
  }
  return propagate(created);
}

Result<void> PartialFile::write(std::span<const char> bytes) {
  auto written = file_.writeAll(std::as_bytes(bytes));
  if (written) return {};
  // The file owner does not know our path: put it in the place of its bare "write".
  Error error = std::move(written.error());
  if (error.text.starts_with("write: ")) error.text.erase(0, 7);
  return std::unexpected(std::move(error).withContext("write " + temporaryPath_));
}

Result<void> PartialFile::commitAs(const std::string& target) {
  if (auto flushed = flushToDisk(file_, temporaryPath_); !flushed) return propagate(flushed);
  file_.close();
  if (auto renamed = replaceFile(temporaryPath_, target); !renamed) return propagate(renamed);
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
