// Helpers for the discovery tests: a fresh directory tree per test, removed afterwards, and
// environment variables set for one test and restored after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlet::discovery::testing {

class TempTree {
 public:
  TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree();

  const std::string& root() const { return root_; }
  // root + "/" + relative.
  std::string path(std::string_view relative) const;
  // Creates an empty file, or a directory when relative ends in '/', with any missing parents.
  void add(std::string_view relative) const;
  void symlink(std::string_view target, std::string_view relative) const;

 private:
  std::string root_;
};

class ScopedEnv {
 public:
  // Sets name to value, or unsets it when there is no value; the destructor restores it.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Points the font directories into a tree: the system directory is <root>/win/Fonts and the user
// directory <root>/local/Microsoft/Windows/Fonts. Neither is created.
class FontDirsIn {
 public:
  explicit FontDirsIn(const TempTree& tree);
  std::string system;
  std::string user;

 private:
  ScopedEnv windir_;
  ScopedEnv localAppData_;
};

// A tree with the font directories pointed into it, and a short way to name entries.
// Entries are written "S:name" (below the system font directory), "U:name" (below the
// user one) or "T:name" (elsewhere in the tree); a trailing '/' makes a directory.
struct FontTree {
  TempTree tree;
  FontDirsIn dirs{tree};

  std::string resolve(const std::string& entry) const {
    std::string rest = entry.substr(2);
    if (entry.starts_with("S:")) return dirs.system + "/" + rest;
    if (entry.starts_with("U:")) return dirs.user + "/" + rest;
    return tree.path(rest);
  }

  void add(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) {
      tree.add(resolve(entry).substr(tree.root().size() + 1));
    }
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

}  // namespace vlet::discovery::testing
