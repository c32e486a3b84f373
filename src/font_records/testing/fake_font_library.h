// A scriptable stand-in for the font library, for tests of the code that drives it. It
// exports the same eleven C functions, serves the faces a test scripts, can fail at any step,
// and records every call in order. One script at a time; not for use from several threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlet::records::testing {

struct FakeFace {
  // Null names make the name functions return null.
  std::optional<std::string> postScript{};
  std::optional<std::string> family{};
  std::int32_t weight = 400;
  std::int32_t width = 5;
  std::int32_t italic = 0;
  bool missing = false;  // getTypeface returns null for this face
};

struct FakeFontSet {
  bool openFails = false;
  // The face count to report; the number of faces when absent.
  std::optional<std::int32_t> count{};
  std::vector<FakeFace> faces{};
};

// Replaces the script and clears the call log.
void scriptFontSet(FakeFontSet script);

// The calls since the last script, e.g. "openFontSet(4)", "getTypeface(1)",
// "getFontPostscriptName(1)", "freeString(Fam1)", "freeTypeface(1)", "freeFontSet".
// A string is named by its text, a face by its index.
std::vector<std::string> calls();

}  // namespace vlet::records::testing
