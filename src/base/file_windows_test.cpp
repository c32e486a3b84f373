// File on Windows: devices, pipes and folders refused, files open with every kind of sharing,
// the system's error texts, and an access list of the owner alone for what it creates.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <span>

#include "base/file.h"
#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "testing/owner_only.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

using testkit::isOwnerOnly;

// The text failSystem gives for code: the host's own words, whatever language they are in.
std::string hostText(const std::string& step, DWORD code) {
  return failSystem(step, static_cast<int>(code)).error().text;
}

// Devices and pipes open like files, but reading one would wait on it or never end.
TEST(OpenReadOnly, RefusesAnythingButARegularFile) {
  const testkit::TempDir temp("file-kinds");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "regular.ttf", std::ios::binary) << "font";
  const std::wstring pipeName =
      L"\\\\.\\pipe\\vlet-file-test-" + std::to_wstring(::GetCurrentProcessId()) + L".ttf";
  HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0,
                                   0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

  struct Case {
    std::string path;
    std::string refusal;  // empty: it opens
  };
  const std::string notRegular = "not a regular file";
  const Case cases[] = {
      {(dir / "regular.ttf").string(), ""},
      {dir.string(), notRegular},
      {"NUL", notRegular},
      {"\\\\.\\NUL", notRegular},
      // A device name with an extension, in any folder, is that device.
      {(dir / "nul.ttf").string(), notRegular},
      {toUtf8(pipeName), notRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = File::openReadOnly(c.path);
    ASSERT_EQ(file.has_value(), c.refusal.empty());
    if (!file) {
      EXPECT_EQ(file.error().text, "open " + c.path + ": " + c.refusal);
      continue;
    }
    std::array<std::byte, 8> buffer{};
    auto got = file->read(buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 4u);
  }
  ::CloseHandle(pipe);
}

TEST(OpenReadOnly, MissingFileOrFolderInTheSystemsWords) {
  const testkit::TempDir temp("file-missing");
  const fs::path& dir = temp.path();
  const std::string file = (dir / "missing.ttf").string();
  const std::string inFolder = (dir / "none" / "missing.ttf").string();
  EXPECT_EQ(File::openReadOnly(file).error().text, hostText("open " + file, ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(File::openReadOnly(inFolder).error().text,
            hostText("open " + inFolder, ERROR_PATH_NOT_FOUND));
}

// A font being read must never stop its owner from replacing or removing it.
TEST(OpenReadOnly, OpenFileCanBeRenamedAndRemoved) {
  const testkit::TempDir temp("file-sharing");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "a.ttf", std::ios::binary) << "font";
  auto file = File::openReadOnly((dir / "a.ttf").string());
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_TRUE(
      ::MoveFileExW((dir / "a.ttf").wstring().c_str(), (dir / "b.ttf").wstring().c_str(), 0));
  EXPECT_TRUE(::DeleteFileW((dir / "b.ttf").wstring().c_str()));
  std::array<std::byte, 8> buffer{};
  auto got = file->read(buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4u);
  file->close();
}

TEST(CreateCompleteFile, OwnerOnlyAndTheSystemsTexts) {
  const testkit::TempDir temp("file-create");
  const fs::path& dir = temp.path();
  std::string text = "0123456789abcdef\n";
  auto path = (dir / "key").string();
  ASSERT_TRUE(createCompleteFile(path, std::as_bytes(std::span(text))));
  EXPECT_TRUE(isOwnerOnly(path));

  // The move that gives the file its name never replaces one that has it.
  auto again = createCompleteFile(path, std::as_bytes(std::span(text)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, hostText("create " + path, ERROR_ALREADY_EXISTS));
  auto missingDir = (dir / "missing" / "key").string();
  auto nowhere = createCompleteFile(missingDir, std::as_bytes(std::span(text)));
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().text, hostText("create " + missingDir, ERROR_PATH_NOT_FOUND));
}

// Creating a device name opens the device, and what is written there is lost.
TEST(CreateCompleteFile, RefusesDevices) {
  const testkit::TempDir temp("file-create-device");
  const fs::path& dir = temp.path();
  std::string text = "key";
  for (std::string path : {std::string("NUL"), (dir / "nul.key").string()}) {
    SCOPED_TRACE(path);
    auto created = createCompleteFile(path, std::as_bytes(std::span(text)));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().text, "create " + path + ": not a regular file");
    auto createdNew = File::createNew(path);
    ASSERT_FALSE(createdNew);
    EXPECT_EQ(createdNew.error().text, "create " + path + ": not a regular file");
  }
}

TEST(CreateNew, OwnerOnlyAndTheSystemsTexts) {
  const testkit::TempDir temp("file-new");
  const fs::path& dir = temp.path();
  auto path = (dir / "lock").string();
  auto created = File::createNew(path);
  ASSERT_TRUE(created) << created.error().text;
  created->close();
  EXPECT_TRUE(isOwnerOnly(path));
  EXPECT_EQ(File::createNew(path).error().text, hostText("create " + path, ERROR_FILE_EXISTS));
}

}  // namespace
}  // namespace vlet
