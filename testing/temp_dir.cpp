#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

namespace vlet::testkit {
namespace fs = std::filesystem;

namespace {

// Gives back the permissions a test took away, then removes everything; links are removed,
// never followed.
void removeTree(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code ignored;
    const fs::file_type type = it->symlink_status(ignored).type();
    if (type == fs::file_type::directory) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    } else if (type == fs::file_type::regular) {
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root, ec);
}

}  // namespace

TempDir::TempDir(std::string_view purpose) {
  // A random start for this process and a count within it; create_directory refuses a name
  // that exists, so a clash takes the next one rather than sharing a folder.
  static const std::string run = std::to_string(std::random_device{}());
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  const fs::path temporary = fs::temp_directory_path(ec);
  if (ec) {
    ADD_FAILURE() << "no temporary directory: " << ec.message();
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        temporary / ("vlet-" + std::string(purpose) + "-" + run + "-" + std::to_string(counter++));
    if (fs::create_directory(candidate, ec)) {
      path_ = std::move(candidate);
      return;
    }
  }
  ADD_FAILURE() << "cannot make a temporary directory in " << temporary.string() << ": "
                << ec.message();
}

TempDir::~TempDir() {
  if (!path_.empty()) removeTree(path_);
}

void exitRemoving(const fs::path& dir, int status) {
  removeTree(dir);
  std::_Exit(status);
}

std::string TempDir::utf8() const {
  const std::u8string text = path_.u8string();
  return std::string(text.begin(), text.end());
}

fs::path TempDir::write(std::string_view name, std::string_view contents) const {
  fs::path file = path_ / fs::path(std::u8string(name.begin(), name.end()));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << file.string();
  return file;
}

}  // namespace vlet::testkit
