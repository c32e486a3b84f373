#include "discovery/test_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "discovery/font_lookup.h"
#include "discovery/host_path.h"
#include "discovery/host_path_host.h"
#include "discovery/walk.h"

namespace vlet::discovery::testing_support {
namespace {

namespace fs = std::filesystem;

// Paths held as UTF-8 text, as the service holds them; a plain std::string would be read in
// the host's code page on Windows.
fs::path fileSystemPath(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

TempTree::TempTree() : root_(dir_.utf8()) {}

std::string TempTree::path(std::string_view relative) const {
  return root_ + kPathSeparator + hostSeparators(std::string(relative));
}

void TempTree::add(std::string_view relative) const {
  const fs::path full = fileSystemPath(path(relative));
  if (relative.ends_with('/')) {
    fs::create_directories(full);
    return;
  }
  fs::create_directories(full.parent_path());
  std::ofstream{full};
  ASSERT_TRUE(fs::exists(full)) << path(relative);
}

FontDirsIn::FontDirsIn(const TempTree& tree)
    : system(tree.path("win/Fonts")),
      user(tree.path("local/Microsoft/Windows/Fonts")),
      windir_("windir", tree.path("win")),
      localAppData_("localappdata", tree.path("local")) {}

std::string hostSeparators(std::string text) {
  std::replace(text.begin(), text.end(), '/', kPathSeparator);
  return text;
}

void expectFind(const FontTree& tree, const std::string& request, const std::string& expected) {
  auto found = findFontFile(tree.expand(request));
  if (expected.starts_with("!")) {
    ASSERT_FALSE(found) << *found;
    EXPECT_EQ(found.error().text, expected.substr(1));
    return;
  }
  ASSERT_TRUE(found) << found.error().text;
  if (expected.starts_with("=")) {
    EXPECT_EQ(*found, hostSeparators(tree.expand(expected.substr(1))));
  } else {
    EXPECT_EQ(*found, tree.resolve(expected));
  }
}

std::vector<std::string> recordWalk(const std::string& root, std::string_view treeRoot,
                                    std::size_t stopAfter) {
  std::vector<std::string> lines;
  auto walked = walk(root, [&](const WalkEntry& entry) {
    std::string path(entry.path);
    if (path.starts_with(treeRoot)) path = "~" + path.substr(treeRoot.size());
    std::replace(path.begin(), path.end(), kPathSeparator, '/');
    if (entry.error != nullptr) {
      lines.push_back("E " + path);
    } else {
      lines.push_back((entry.isDirectory ? "D " : "F ") + path);
    }
    auto separator = std::find_if(entry.path.rbegin(), entry.path.rend(), host::isPathSeparator);
    EXPECT_EQ(entry.name, std::string_view(separator.base(), entry.path.end()));
    return lines.size() == stopAfter ? WalkStep::kStop : WalkStep::kContinue;
  });
  EXPECT_TRUE(walked) << walked.error().text;
  return lines;
}

}  // namespace vlet::discovery::testing_support
