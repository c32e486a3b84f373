// Helpers for the gather tests: a fresh directory tree per test, removed afterwards, and
// environment variables set for one test and restored after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vlet::gather::testing {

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

}  // namespace vlet::gather::testing
