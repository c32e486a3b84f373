// The mapping on Windows. Windows refuses to shorten a file while any view of it is mapped
// (ERROR_USER_MAPPED_FILE), so a mapped file cannot shrink under its reader and guardedRead
// has nothing to guard against.
#include <windows.h>

#include <utility>

#include "base/file.h"
#include "base/mapped_file.h"
#include "base/system_error.h"

namespace vlet {
namespace {

// Closes the mapping object once the view is made; the view keeps what it needs alive.
struct MappingHandle {
  HANDLE handle;
  ~MappingHandle() {
    if (handle != nullptr) ::CloseHandle(handle);
  }
};

// A view that does not fit the address space says so about this file alone: smaller files
// still map, so the failure never counts as the process running out of resources.
std::unexpected<Error> failToMap(const std::string& path, int error) {
  auto failed = failSystem("map " + path, error);
  failed.error().kind = ErrorKind::kOther;
  return failed;
}

}  // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::UnmapViewOfFile(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::UnmapViewOfFile(data_);
}

Result<MappedFile> MappedFile::map(const File& file, const std::string& path) {
  auto size = file.size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  MappedFile mapped;
  if (*size == 0) return mapped;
  // Exactly the size just read, so the view holds every byte that bytes() hands out. A read-only
  // mapping cannot be larger than the file: the file shrank since its size was read.
  const auto high = static_cast<DWORD>(*size >> 32);
  const auto low = static_cast<DWORD>(*size & 0xFFFFFFFFu);
  MappingHandle mapping{::CreateFileMappingW(reinterpret_cast<HANDLE>(file.native()), nullptr,
                                             PAGE_READONLY, high, low, nullptr)};
  if (mapping.handle == nullptr) {
    const int error = static_cast<int>(::GetLastError());
    if (auto now = file.size(); now && *now < *size)
      return fail("read " + path + ": the file changed while it was read");
    return failToMap(path, error);
  }
  void* data = ::MapViewOfFile(mapping.handle, FILE_MAP_READ, 0, 0, 0);
  if (data == nullptr) return failToMap(path, static_cast<int>(::GetLastError()));
  mapped.data_ = data;
  mapped.size_ = static_cast<std::size_t>(*size);
  return mapped;
}

bool MappedFile::guardedRead(const std::function<void()>& work) const {
  work();
  return true;
}

}  // namespace vlet
