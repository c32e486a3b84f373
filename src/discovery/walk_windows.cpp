// Directory access for the walk on Windows: a directory is opened as a handle and its entries
// are read from that handle together with their attributes, so no entry needs a status query of
// its own. Symbolic links and junctions count as entries that are not directories.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "discovery/host_path_host.h"
#include "discovery/walk_host.h"

namespace vlet::discovery::host {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const { ::FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// Opens with every kind of sharing, so that a walk never stops the owner of a folder from
// renaming or removing it. FILE_FLAG_BACKUP_SEMANTICS lets a directory open at all.
Handle openExisting(const std::wstring& path, DWORD access, DWORD flags) {
  HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

int lastError() { return static_cast<int>(::GetLastError()); }

// A reparse point that stands for another name (a symbolic link, a junction, a mount point)
// leads elsewhere; other reparse points (cloud placeholders, deduplicated files) are ordinary
// files and folders. One whose tag is not reported counts as a link, as Wine shows a Unix link
// to a folder: entering a link is the mistake the walk must never make.
bool isLink(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
}

bool isRealDirectory(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isLink(attributes, reparseTag);
}

// The reparse tag of the entry at path, as its folder lists it; 0 when it cannot be read.
DWORD reparseTagOf(const std::wstring& path) {
  // FindFirstFileExW would take these characters in the last element as a pattern.
  if (path.find_first_of(L"*?<>\"") != std::wstring::npos) return 0;
  WIN32_FIND_DATAW found{};
  HANDLE handle =
      ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  FindHandle owner(handle);
  return found.dwReserved0;
}

// Whether Windows makes a device of path ("nul.ttf" and "COM1.ttf" name devices in any folder
// on Windows 10), which it shows by the full path name it makes of it, without opening it.
bool namesDevice(const std::wstring& path) {
  constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
  if (std::wstring_view(path).starts_with(kDevicePrefix)) return false;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return false;
    if (length < full.size()) {
      full.resize(length);
      return full.starts_with(kDevicePrefix);
    }
    full.resize(length);
  }
}

Result<DWORD> attributesOfOpen(HANDLE handle, const std::string& step) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
    return failSystem(step, lastError());
  return info.FileAttributes;
}

// Entries are read in batches of this many bytes; one entry takes at most 600 bytes.
constexpr std::size_t kListingBytes = 64 * 1024;

}  // namespace

void DirectoryCloser::operator()(void* directory) const { ::CloseHandle(directory); }

Result<bool> isDirectoryNoFollow(const std::string& path) {
  const std::wstring wide = toUtf16(path);
  // The attributes of a link itself, not of what it leads to.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
    return failSystem("stat " + path, lastError());
  const DWORD tag =
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? reparseTagOf(wide) : 0;
  return isRealDirectory(data.dwFileAttributes, tag);
}

Result<bool> isDirectoryFollowingLinks(const std::string& path) {
  // Opening follows links to their end, as stat does.
  Handle handle = openExisting(toUtf16(path), FILE_READ_ATTRIBUTES, 0);
  if (!handle) return failSystem("stat " + path, lastError());
  auto attributes = attributesOfOpen(handle.get(), "stat " + path);
  if (!attributes) return propagate(attributes);
  return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isRegularFileFollowingLinks(const std::string& path) {
  // A colon past the drive names a stream inside a file, which no folder lists.
  if (path.find(':', volumeNameLength(path)) != std::string::npos) return false;
  const std::wstring wide = toUtf16(path);
  if (namesDevice(wide)) return false;
  Handle handle = openExisting(wide, FILE_READ_ATTRIBUTES, 0);
  if (!handle || ::GetFileType(handle.get()) != FILE_TYPE_DISK) return false;
  auto attributes = attributesOfOpen(handle.get(), "stat " + path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Result<Directory> openRootDirectory(const std::string& path) {
  Handle handle = openExisting(toUtf16(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, 0);
  if (!handle) return failSystem("open " + path, lastError());
  auto attributes = attributesOfOpen(handle.get(), "open " + path);
  if (!attributes) return propagate(attributes);
  if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return failSystem("open " + path, ERROR_DIRECTORY);
  return Directory(handle.release());
}

Result<Directory> openDirectory(const Directory*, const std::string&, const std::string& path) {
  // Win32 opens a path only from its start, so the parent's handle is of no use here. The
  // link itself is opened, not what it leads to: the entry may have become a link since its
  // folder was read.
  Handle handle = openExisting(toUtf16(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                               FILE_FLAG_OPEN_REPARSE_POINT);
  if (!handle) return failSystem("open " + path, lastError());
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info))
    return failSystem("open " + path, lastError());
  if (!isRealDirectory(info.FileAttributes, info.ReparseTag))
    return failSystem("open " + path, ERROR_DIRECTORY);
  return Directory(handle.release());
}

Result<std::vector<ListedEntry>> readDirectory(Directory& directory, const std::string& path) {
  std::vector<ListedEntry> entries;
  // 8-byte elements: the records inside hold 8-byte fields.
  std::vector<std::uint64_t> buffer(kListingBytes / sizeof(std::uint64_t));
  FILE_INFO_BY_HANDLE_CLASS batch = FileFullDirectoryRestartInfo;
  for (;;) {
    if (!::GetFileInformationByHandleEx(directory.get(), batch, buffer.data(),
                                        static_cast<DWORD>(kListingBytes))) {
      const DWORD error = ::GetLastError();
      // A folder without even "." and ".." (a drive's root may be one) reports "not found".
      if (error == ERROR_NO_MORE_FILES ||
          (error == ERROR_FILE_NOT_FOUND && batch == FileFullDirectoryRestartInfo))
        return entries;
      return failSystem("read directory " + path, static_cast<int>(error));
    }
    batch = FileFullDirectoryInfo;
    const auto* bytes = reinterpret_cast<const std::byte*>(buffer.data());
    for (std::size_t offset = 0;;) {
      const auto* record = reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes + offset);
      std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        // For a reparse point the file system reports its tag where the size of the extended
        // attributes would be.
        entries.push_back({toUtf8(name), isRealDirectory(record->FileAttributes, record->EaSize)});
      }
      if (record->NextEntryOffset == 0) break;
      offset += record->NextEntryOffset;
    }
  }
}

}  // namespace vlet::discovery::host
