// Windows implementation of File: HANDLEs from CreateFileW, not inherited by child processes.
// Files are opened for reading with every kind of sharing, so a font being read never stops
// its owner from replacing or removing it.
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "base/file.h"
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

// A security descriptor that gives the file's owner alone full access and inherits nothing
// from the folder: the Windows form of permission 0600.
class OwnerOnly {
 public:
  OwnerOnly() {
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                           &descriptor_, nullptr);
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~OwnerOnly() { ::LocalFree(descriptor_); }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  // Without a descriptor (the conversion failed) the file gets the folder's defaults.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

bool isDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

File::File(File&& other) noexcept : native_(std::exchange(other.native_, kInvalid)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, kInvalid);
  }
  return *this;
}

File::~File() { close(); }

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
  OwnerOnly ownerOnly;
  HANDLE handle = ::CreateFileW(toUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                ownerOnly.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failSystem("create " + path, lastError());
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
  // A name beside the target that no other writer picks: this process's id and a counter.
  static std::atomic<unsigned> counter = 0;
  const std::string temporary = path + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                                std::to_string(counter.fetch_add(1)) + ".tmp";
  auto created = File::createNew(temporary);
  if (!created) return fail("create " + path + ": " + created.error().text);
  File file = std::move(*created);
  const std::wstring wideTemporary = toUtf16(temporary);
  struct RemoveTemporary {
    const std::wstring& name;
    ~RemoveTemporary() { ::DeleteFileW(name.c_str()); }
  } removeTemporary{wideTemporary};

  if (auto written = file.writeAll(data); !written)
    return fail("write " + path + ": " + written.error().text);
  // Flushed before it takes the name, or a crash could leave the name on an empty file.
  if (!::FlushFileBuffers(handleOf(file.native())))
    return failSystem("write " + path, lastError());
  file.close();
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file that took the name
  // meanwhile.
  if (!::MoveFileExW(wideTemporary.c_str(), toUtf16(path).c_str(), MOVEFILE_WRITE_THROUGH))
    return failSystem("create " + path, lastError());
  return {};
}

}  // namespace vlet
