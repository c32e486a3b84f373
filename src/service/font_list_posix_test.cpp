// The font list when the process runs out of descriptors, which only POSIX hosts let a test
// bring about.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "font_records/font_record.h"
#include "service/font_list.h"

namespace vlet {
namespace {

// Files that cannot be opened because the process has no descriptors left are not "broken
// files" to leave out: the list would miss fonts that are there.
TEST(ReadFontFiles, OutOfDescriptorsFailsTheWholeList) {
  auto dir = std::filesystem::temp_directory_path() / ("vlet-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  for (auto name : {"a.ttf", "b.ttf", "c.ttf"}) {
    std::ofstream(dir / name) << "no font";
    paths.push_back((dir / name).string());
  }
  records::FontFamilyTable table;
  EXPECT_TRUE(readFontFiles(paths, table));  // broken files are left out silently

  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  auto read = readFontFiles(paths, table);
  for (int fd : held) ::close(fd);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(read.error().text, "open " + paths[0] + ": Too many open files");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vlet
