// Where -o may write, among the things a POSIX file system can hold under a name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/output_target.h"
#include "testing/temp_dir.h"

namespace vlet::client {
namespace {

namespace fs = std::filesystem;

TEST(OutputTarget, RefusesWhatIsNeitherAFileNorAFolder) {
  testkit::TempDir dir("output");
  const fs::path d = dir.path();
  std::ofstream(d / "font.ttf") << "old";
  fs::create_directory(d / "fonts");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink(d / "font.ttf", d / "link-to-file");
  fs::create_symlink(d / "fonts", d / "link-to-folder");
  fs::create_symlink(d / "absent", d / "dangling");
  std::ofstream(d / "plain") << "x";
  using Kind = OutputTarget::Kind;
  struct Case {
    std::string target;
    Result<Kind> kind;
  };
  const std::string s = d.string();
  const Case cases[] = {
      {"-", Kind::kStandardOutput},
      {s + "/font.ttf", Kind::kFile},
      {s + "/new.ttf", Kind::kFile},
      {s + "/fonts", Kind::kFolder},
      {s + "/fonts/", Kind::kFolder},
      {s + "/link-to-folder", Kind::kFolder},
      {"/dev/null", fail("write /dev/null: not a regular file or folder")},
      {s + "/fifo", fail("write " + s + "/fifo: not a regular file or folder")},
      {s + "/link-to-file", fail("write " + s + "/link-to-file: not a regular file or folder")},
      {s + "/dangling", fail("write " + s + "/dangling: not a regular file or folder")},
      {s + "/absent/font.ttf",
       fail("write " + s + "/absent/font.ttf: folder " + s + "/absent does not exist")},
      {s + "/plain/font.ttf",
       fail("write " + s + "/plain/font.ttf: " + s + "/plain is not a folder")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto target = checkOutputTarget(c.target);
    ASSERT_EQ(target.has_value(), c.kind.has_value()) << (target ? "" : target.error().text);
    if (target)
      EXPECT_EQ(target->kind, *c.kind);
    else
      EXPECT_EQ(target.error().text, c.kind.error().text);
  }
}

TEST(OutputTarget, AFolderGetsTheFileUnderItsOwnName) {
  testkit::TempDir dir("output");
  const fs::path d = dir.path();
  ASSERT_EQ(::mkfifo((d / "taken.ttf").c_str(), 0600), 0);
  struct Case {
    std::string offered, requested;
    Result<fs::path> path;
  };
  const Case cases[] = {
      {"sans-regular.ttf", "sans-reg", d / "sans-regular.ttf"},
      // The service's name is only ever a name in the folder, never a way out of it.
      {"../../etc/x.ttf", "x", d / "x.ttf"},
      {"..", "/usr/share/fonts/a.ttf", d / "a.ttf"},
      {"", "sans.ttf", d / "sans.ttf"},
      {"", "..", fail("write " + d.string() + ": no file name to save the font under")},
      {"taken.ttf", "x", fail("write " + (d / "taken.ttf").string() + ": not a regular file")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered + " | " + c.requested);
    auto path = fileInFolder(d, c.offered, c.requested);
    ASSERT_EQ(path.has_value(), c.path.has_value()) << (path ? "" : path.error().text);
    if (path)
      EXPECT_EQ(*path, *c.path);
    else
      EXPECT_EQ(path.error().text, c.path.error().text);
  }
  EXPECT_EQ(dispositionFileName("attachment; filename=a b.ttf"), "a b.ttf");
  EXPECT_EQ(dispositionFileName("attachment; filename=\"q.ttf\""), "q.ttf");
  EXPECT_EQ(dispositionFileName("attachment"), "");
}

}  // namespace
}  // namespace vlet::client
