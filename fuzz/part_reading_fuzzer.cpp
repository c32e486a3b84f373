// Any bytes as a font file, read as the list reads it, by the parts that opening its faces
// reads, and read whole: both must give the same outcome (the same faces with the same records,
// or the same error), whatever the bytes left unread hold: zeros, 0xFF or another font's.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font_records/testing/part_reading_check.h"
#include "fuzz_check.h"

namespace {

// A file of this process's own, rewritten for every input and removed at exit.
const std::string& inputPath() {
  static const std::string path = [] {
    std::string made = "/tmp/vlet-part-reading-" + std::to_string(::getpid()) + ".ttf";
    std::atexit([] { std::remove(inputPath().c_str()); });
    return made;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(inputPath().c_str(), "wb");
  vlet::fuzz::check(file != nullptr, "the input file can be written");
  vlet::fuzz::check(std::fwrite(data, 1, size, file) == size, "the input is written whole");
  std::fclose(file);
  auto check = vlet::records::checkPartReading(inputPath());
  vlet::fuzz::check(check.has_value(), "the input file can be read");
  vlet::fuzz::check(check->withZeros == check->whole,
                    "reading by parts, the rest zeros, gives what reading whole gives",
                    check->whole + "\n---\n" + check->withZeros);
  vlet::fuzz::check(check->withOnes == check->whole,
                    "reading by parts, the rest 0xFF, gives what reading whole gives",
                    check->whole + "\n---\n" + check->withOnes);
  vlet::fuzz::check(check->withLeftovers == check->whole,
                    "reading by parts, the rest another font's leftovers, gives what reading "
                    "whole gives",
                    check->whole + "\n---\n" + check->withLeftovers);
  return 0;
}
