// Windows implementation of File: HANDLEs from CreateFileW, not inherited by child processes.
// Files are opened for reading with every kind of sharing, so a font being read never stops
// its owner from replacing or removing it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/file.h"
#include "base/owner_only_windows.h"
#include "base/system_error.h"
#include "base/utf16_windows.h"

namespace vlet {
namespace {

HANDLE handleOf(File::Native native) { return reinterpret_cast<HANDLE>(native); }
File::Native nativeOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<File::Native>(handle);
}

int lastError() { return static_cast<int>(::GetLastError()); }

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Creates path, which must not exist, for writing only and with the given security;
// INVALID_HANDLE_VALUE and the error in GetLastError() when it cannot. A device
// name ("NUL", "nul.key" on Windows 10) "creates" the device: that is refused as
// ERROR_BAD_FILE_TYPE, since what is written there is lost.
HANDLE createNewFile(const std::string& path, OwnerOnlySecurity& security) {
  HANDLE handle = ::CreateFileW(toUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    ::SetLastError(ERROR_BAD_FILE_TYPE);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// The failure of creating path: "not a regular file" for a device, as opening says it.
std::unexpected<Error> failCreate(const std::string& path, DWORD error) {
  if (error == ERROR_BAD_FILE_TYPE) return fail("create " + path + ": not a regular file");
  auto failed = failSystem("create " + path, static_cast<int>(error));
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
    failed.error().kind = ErrorKind::kAlreadyExists;
  return failed;
}

bool isDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void File::close() {
  if (native_ != kInvalid) ::CloseHandle(handleOf(std::exchange(native_, kInvalid)));
}

Result<File> File::openReadOnly(const std::string& path) {
  const std::wstring wide = toUtf16(path);
  // Without backup semantics CreateFileW refuses a directory with "access denied"; say what
  // it is instead, as the POSIX host does.
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = lastError();
    if (error == ERROR_ACCESS_DENIED && isDirectory(wide))
      return fail("open " + path + ": not a regular file");
    return failSystem("open " + path, error);
  }
  File file(nativeOf(handle));
  // Devices, pipes and consoles ("NUL", "\\.\pipe\x") open like files but are none.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return fail("open " + path + ": not a regular file");
  return file;
}

Result<File> File::createNew(const std::string& path) {
  auto security = OwnerOnlySecurity::make("create " + path);
  if (!security) return propagate(security);
  HANDLE handle = createNewFile(path, *security);
  if (handle == INVALID_HANDLE_VALUE) return failCreate(path, ::GetLastError());
  return File(nativeOf(handle));
}

Result<std::size_t> File::read(std::span<std::byte> buffer) {
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min(buffer.size(), kMaxTransfer));
  if (!::ReadFile(handleOf(native_), buffer.data(), wanted, &got, nullptr)) {
    // The write end of a pipe closed: the end of its data, as on POSIX.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return failSystem("read", lastError());
  }
  return static_cast<std::size_t>(got);
}

Result<std::size_t> File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // With an OVERLAPPED, ReadFile on a handle opened for plain reads reads at the offset it
    // names and returns once it has.
    const std::uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
    if (!::ReadFile(handleOf(native_), buffer.data() + done, wanted, &got, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return failSystem("read", lastError());
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

Result<void> File::writeAll(std::span<const std::byte> data) {
  while (!data.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(data.size(), kMaxTransfer));
    if (!::WriteFile(handleOf(native_), data.data(), chunk, &written, nullptr))
      return failSystem("write", lastError());
    data = data.subspan(written);
  }
  return {};
}

Result<std::uint64_t> File::size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handleOf(native_), &size)) return failSystem("stat", lastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<void> createCompleteFile(const std::string& path, std::span<const std::byte> data) {
  // A name beside the target that no other writer picks: this process's id and a counter. One
  // left behind by a crash is passed over for the next.
  static std::atomic<unsigned> counter = 0;
  auto security = OwnerOnlySecurity::make("create " + path);
  if (!security) return propagate(security);
  std::string temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    temporary = path + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(counter.fetch_add(1)) + ".tmp";
    handle = createNewFile(temporary, *security);
    error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
  }
  if (handle == INVALID_HANDLE_VALUE) return failCreate(path, error);
  File file(nativeOf(handle));
  const std::wstring wideTemporary = toUtf16(temporary);
  struct RemoveTemporary {
    const std::wstring& name;
    ~RemoveTemporary() { ::DeleteFileW(name.c_str()); }
  } removeTemporary{wideTemporary};

  if (auto written = file.writeAll(data); !written)
    return std::unexpected(written.error().withContext("write " + path));
  // Flushed before it takes the name, or a crash could leave the name on an empty file.
  if (!::FlushFileBuffers(handleOf(file.native()))) return failSystem("write " + path, lastError());
  file.close();
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file that took the name
  // meanwhile.
  if (!::MoveFileExW(wideTemporary.c_str(), toUtf16(path).c_str(), MOVEFILE_WRITE_THROUGH))
    return failSystem("create " + path, lastError());
  return {};
}

}  // namespace vlet
