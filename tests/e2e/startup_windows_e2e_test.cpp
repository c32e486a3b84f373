// Start-up on Windows: a windowless executable, and a lock file that a running service's
// neighbours may read but not remove.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "http_client.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kPort = release::kServicePorts[0];

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The subsystem field of the executable's PE header: starting a GUI-subsystem program opens
// no console window.
TEST(StartupWindowsE2E, ExecutableIsWindowless) {
  std::ifstream image(VLET_EXECUTABLE, std::ios::binary);
  ASSERT_TRUE(image);
  IMAGE_DOS_HEADER dos{};
  image.read(reinterpret_cast<char*>(&dos), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt{};
  image.seekg(dos.e_lfanew);
  image.read(reinterpret_cast<char*>(&nt), sizeof nt);
  ASSERT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Another program may read the running service's process identifier from the lock file but
// cannot remove it; once the service is ended from outside, the file stays behind and the next
// start replaces it.
TEST(StartupWindowsE2E, RunningServicesLockFileCanBeReadButNotRemoved) {
  TempDir dir;
  const fs::path lock = dir.path() / "vlet.lock";
  {
    ServiceProcess first(dir.path(), standardEnvironment(dir.path()));
    ASSERT_TRUE(first.waitUntilListening(kPort)) << first.standardError();
    EXPECT_EQ(fileText(lock), std::to_string(first.pid()));
    EXPECT_FALSE(::DeleteFileW(lock.wstring().c_str()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    first.stop();
  }
  ASSERT_TRUE(fs::exists(lock));
  ServiceProcess next(dir.path(), standardEnvironment(dir.path()));
  ASSERT_TRUE(next.waitUntilListening(kPort)) << next.standardError();
  EXPECT_EQ(fileText(lock), std::to_string(next.pid()));
  EXPECT_TRUE(versionAnswers(kPort));
}

}  // namespace
}  // namespace vlet::e2e
