// The font list when the process runs out of descriptors or address space, which only POSIX
// hosts let a test bring about.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/font_list.h"
#include "font_records/font_record.h"
#include "font_records/vletfont_library.h"
#include "testing/descriptors_exhausted_posix.h"
#include "testing/temp_dir.h"

namespace vlet::catalog {
namespace {

// Files that cannot be opened because the process has no descriptors left are not "broken
// files" to leave out: the list would miss fonts that are there.
TEST(ReadFontFiles, OutOfDescriptorsFailsTheWholeList) {
  const testkit::TempDir dir("read");
  std::vector<std::string> paths;
  for (auto name : {"a.ttf", "b.ttf", "c.ttf"})
    paths.push_back(dir.write(name, "no font").string());
  http::BlockingExecutor readers(2, 2);
  records::FontFamilyTable table;
  EXPECT_TRUE(readFontFiles(records::vletfontLibrary(), readers, paths,
                            table));  // broken files are left out silently

  auto read = [&] {
    const testkit::DescriptorsExhausted exhausted;
    return readFontFiles(records::vletfontLibrary(), readers, paths, table);
  }();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(read.error().code, std::errc::too_many_files_open);
  EXPECT_TRUE(read.error().text.starts_with("open " + paths[0] + ": ")) << read.error().text;
}

// The process's address space in use now, from /proc/self/status; 0 when it cannot be read.
std::uint64_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// A sparse file of `size` bytes: no disk space, whatever its size.
void makeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// Reads paths in a process whose address space is limited to what it uses and 2 GiB more, and
// exits with 0 when the list holds exactly the fixture family, else with a code for what failed.
// Removes `dir`, the folder of the files, on the way out.
[[noreturn]] void readUnderAddressLimit(const std::vector<std::string>& paths,
                                        const std::filesystem::path& dir) {
  const rlimit limit{addressSpaceInUse() + (std::uint64_t{2} << 30), RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) testkit::exitRemoving(dir, 2);
  http::BlockingExecutor readers(2, 2);
  records::FontFamilyTable table;
  auto read = readFontFiles(records::vletfontLibrary(), readers, paths, table);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.error().text.c_str());
    testkit::exitRemoving(dir, 3);
  }
  testkit::exitRemoving(dir, table.size() == 1 && table.contains("Fixture Sans") ? 0 : 4);
}

// A file named like a font that is too large to map leaves only itself out. One above the
// largest font file is not even mapped; one that just does not fit the address space left is
// no sign that the process ran out of resources, as smaller files still map.
TEST(ReadFontFilesDeathTest, FileTooLargeToMapLeavesOnlyItselfOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space that a limit on it would take away";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const testkit::TempDir temp("large");
  const std::filesystem::path& dir = temp.path();
  std::filesystem::copy_file(std::filesystem::path(VLET_TEST_FONTS) / "sans-bold.ttf",
                             dir / "sans-bold.ttf");
  struct Case {
    const char* name;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"larger than a font file can be", (std::uint64_t{6} << 30)},
      {"a font file's size, beyond the address space left", (std::uint64_t{3} << 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeSparseFile(dir / "huge.ttf", c.size);
    const std::vector<std::string> paths = {(dir / "huge.ttf").string(),
                                            (dir / "sans-bold.ttf").string()};
    EXPECT_EXIT(readUnderAddressLimit(paths, dir), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vlet::catalog
