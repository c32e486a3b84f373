#include "testing/temp_file.h"

namespace vlet::testkit {

TempFile::TempFile(std::string_view name, std::string_view contents)
    : dir_(name), path_(dir_.write(name, contents)) {}

std::string TempFile::utf8() const {
  const std::u8string text = path_.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vlet::testkit
