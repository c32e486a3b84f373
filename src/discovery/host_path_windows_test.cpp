// Path rules of Windows hosts: both slashes separate, drive, share and namespace prefixes stay
// as they are, and letter case does not count.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/utf16_windows.h"
#include "discovery/host_path.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

TEST(HostPath, Normalize) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", "."},
      {"/", "\\"},
      {"a//b/", "a\\b"},
      {"a/b\\c", "a\\b\\c"},
      {"./a/./b/.", "a\\b"},
      {"a\\..\\..\\b", "..\\b"},
      {"\\..\\a", "\\a"},
      {"...", "..."},
      {"C:/a//b/", "C:\\a\\b"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"c:\\", "c:\\"},
      // A drive without a separator is that drive's working directory.
      {"C:", "C:."},
      {"C:a\\..\\..", "C:.."},
      // An element that reads as a drive stays an element of a relative path.
      {"a\\..\\C:", ".\\C:"},
      {"a/../C:x/y", ".\\C:x\\y"},
      {".\\C:\\x", ".\\C:\\x"},
      {"a\\..\\\\\\server\\share", "server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"//server/share/x/", "\\\\server\\share\\x"},
      {"\\\\server\\share\\a\\..\\..", "\\\\server\\share\\"},
      {"\\\\server", "\\server"},  // no share: not a volume
      // Namespace prefixes keep the element after them: a drive, a device, a volume.
      {"\\\\.\\C:\\a\\..\\b", "\\\\.\\C:\\b"},
      {"//./C:/a", "\\\\.\\C:\\a"},
      {"\\\\?\\C:\\x\\", "\\\\?\\C:\\x"},
      {"\\\\.\\NUL", "\\\\.\\NUL"},
      {"\\\\.\\pipe\\a\\..\\..", "\\\\.\\pipe\\"},
      {"\\\\.\\UNC\\server\\share\\x\\..\\..", "\\\\.\\UNC\\server\\share\\"},
      {"\\\\?\\unc\\server\\share\\x", "\\\\?\\unc\\server\\share\\x"},
      {"\\??\\C:\\a\\..", "\\??\\C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(normalizeHostPath(c.in), c.out);
  }
}

TEST(HostPath, Join) {
  struct Case {
    std::initializer_list<std::string_view> elements;
    std::string_view out;
  };
  const Case cases[] = {
      {{"C:\\Windows\\", "Fonts"}, "C:\\Windows\\Fonts"},
      {{"C:/Windows", "Fonts"}, "C:\\Windows\\Fonts"},
      {{"", "Microsoft", "Windows", "Fonts"}, "Microsoft\\Windows\\Fonts"},
      {{"\\\\server\\share", "x"}, "\\\\server\\share\\x"},
      // What follows a bare drive stays relative to that drive's working directory.
      {{"C:", "Fonts"}, "C:Fonts"},
      {{"", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.out));
    EXPECT_EQ(joinPath(c.elements), c.out);
  }
}

TEST(HostPath, InsideDirectoryIgnoresLetterCaseAndSlashKind) {
  struct Case {
    std::string path, directory;
    bool inside;
  };
  const Case cases[] = {
      {"C:\\Windows\\Fonts\\a.ttf", "C:\\Windows\\Fonts", true},
      {"c:\\WINDOWS\\fonts\\a.ttf", "C:\\Windows\\Fonts", true},
      {"C:/Windows/Fonts\\sub/a.ttf", "C:\\Windows\\Fonts\\", true},
      {"C:\\Users\\\xC3\x89VA\\f\\a.ttf", "C:\\Users\\\xC3\xA9va\\f", true},  // ÉVA, éva
      {"C:\\Windows\\Fonts", "C:\\Windows\\Fonts", false},
      {"C:\\Windows\\FontsX\\a.ttf", "C:\\Windows\\Fonts", false},
      {"C:\\Windows\\Fonts\\..\\x.ttf", "C:\\Windows\\Fonts", false},
      {"D:\\Windows\\Fonts\\a.ttf", "C:\\Windows\\Fonts", false},
      {"\\\\SERVER\\Share\\f\\a.ttf", "\\\\server\\share\\f", true},
      {"\\\\server\\other\\f\\a.ttf", "\\\\server\\share\\f", false},
      // The same file through a namespace prefix is no path below the directory.
      {"\\\\.\\C:\\Windows\\Fonts\\a.ttf", "C:\\Windows\\Fonts", false},
      {"\\\\?\\C:\\Windows\\Fonts\\a.ttf", "C:\\Windows\\Fonts", false},
      {"C:\\a.ttf", "C:\\", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.directory);
    EXPECT_EQ(isInsideDirectory(c.path, c.directory), c.inside);
  }
}

// Sets the working directory for one test.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path) {
    wchar_t saved[MAX_PATH];
    DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved);
    if (length > 0 && length < MAX_PATH) saved_.assign(saved, length);
    EXPECT_TRUE(::SetCurrentDirectoryW(toUtf16(path).c_str()));
  }
  ~ScopedWorkingDirectory() { ::SetCurrentDirectoryW(saved_.c_str()); }

 private:
  std::wstring saved_;
};

TEST(HostPath, MakeAbsoluteFollowsTheKindOfRelativePath) {
  testing_support::TempTree tree;
  ScopedWorkingDirectory inTree(tree.root());
  const std::string cwd = tree.root();
  const std::string drive = cwd.substr(0, 2);
  ASSERT_EQ(drive[1], ':') << cwd;
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"x//y", cwd + "\\x\\y"},
      {"..\\x", cwd.substr(0, cwd.find_last_of('\\')) + "\\x"},
      // Rooted on the working directory's drive.
      {"\\x\\y", drive + "\\x\\y"},
      // Relative to the working directory of its drive, which is the current one.
      {drive + "x", cwd + "\\x"},
      {"C:/a/./b/", "C:\\a\\b"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {"\\\\.\\C:\\a", "\\\\.\\C:\\a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(makeAbsolute(c.in), c.out);
  }
  EXPECT_TRUE(isInsideDirectory("a.ttf", cwd));
  EXPECT_FALSE(isInsideDirectory("..\\a.ttf", cwd));
}

}  // namespace
}  // namespace vlet::discovery
