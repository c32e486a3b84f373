// Helpers for the discovery tests: a fresh directory tree per test with the font directories
// pointed into it, and a record of a walk. Temporary folders and environment variables come
// from the test kit (testing/).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace vlet::discovery::testing_support {

// A fresh folder (removed with all it holds when the tree goes) and short ways to fill it.
class TempTree {
 public:
  TempTree();

  const std::string& root() const { return root_; }
  // root, a separator and relative, each '/' in relative written as the host's separator.
  std::string path(std::string_view relative) const;
  // Creates an empty file, or a directory when relative ends in '/', with any missing parents.
  void add(std::string_view relative) const;
  // A symbolic link at relative that leads to target. On POSIX hosts only (test_tree_posix.cpp):
  // a Windows program under Wine cannot make one.
  void symlink(std::string_view target, std::string_view relative) const;

 private:
  testkit::TempDir dir_{"discovery"};
  std::string root_;
};

// Points the font directories into a tree: the system directory is <root>/win/Fonts and the user
// directory <root>/local/Microsoft/Windows/Fonts. Neither is created.
class FontDirsIn {
 public:
  explicit FontDirsIn(const TempTree& tree);
  std::string system;
  std::string user;

 private:
  testkit::ScopedEnv windir_;
  testkit::ScopedEnv localAppData_;
};

// A tree with the font directories pointed into it, and a short way to name entries.
// Entries are written "S:name" (below the system font directory), "U:name" (below the
// user one) or "T:name" (elsewhere in the tree); a trailing '/' makes a directory.
struct FontTree {
  TempTree tree;
  FontDirsIn dirs{tree};

  // The entry's path below the tree's root, '/'-separated, with its trailing '/' if any.
  static std::string relative(const std::string& entry) {
    std::string rest = entry.substr(2);
    if (entry.starts_with("S:")) return "win/Fonts/" + rest;
    if (entry.starts_with("U:")) return "local/Microsoft/Windows/Fonts/" + rest;
    return rest;
  }

  // The entry's full path as the host writes it.
  std::string resolve(const std::string& entry) const { return tree.path(relative(entry)); }

  std::vector<std::string> resolve(const std::vector<std::string>& entries) const {
    std::vector<std::string> paths;
    for (const std::string& entry : entries) paths.push_back(resolve(entry));
    return paths;
  }

  void add(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) tree.add(relative(entry));
  }

  // Replaces {S} and {T} with the system font directory and the tree's root.
  std::string expand(std::string text) const {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{S}", dirs.system}, {"{T}", tree.root()}}) {
      for (std::size_t at; (at = text.find(key)) != std::string::npos;) {
        text.replace(at, key.size(), value);
      }
    }
    return text;
  }
};

// The tree of links that CTest has the build machine make before the Windows tests run (see
// make_link_tree.cmake for what it holds), in the tests' working directory, with the font
// directories pointed at its "win" and "local" folders. Windows hosts only
// (test_tree_windows.cpp).
class LinkTree {
 public:
  LinkTree();
  // root + separator + relative, each '/' written as the host's separator.
  std::string path(std::string_view relative) const;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  testkit::ScopedEnv windir_;
  testkit::ScopedEnv localAppData_;
};

// text with each '/' written as the host's separator.
std::string hostSeparators(std::string text);

// Runs findFontFile on request with {S} and {T} expanded, and checks the outcome against expected: an
// entry as FontTree names them, "=" and an exact path ({S} and {T} expanded, each '/' the host's
// separator), or "!" and the exact error text.
void expectFind(const FontTree& tree, const std::string& request, const std::string& expected);

// Walks root and gives one line per visit: "D path", "F path" (not a directory) or "E path"
// (an error), where a path below treeRoot starts with "~" instead and is written with '/' as
// its separator. Stops the walk after stopAfter visits when that is not 0. The walk itself must
// succeed, and each entry's name must be the last element of its path.
std::vector<std::string> recordWalk(const std::string& root, std::string_view treeRoot,
                                    std::size_t stopAfter = 0);

}  // namespace vlet::discovery::testing_support
