// A scriptable stand-in for the font library, for tests of the code that drives it: a
// FontLibrary table that serves the faces a test scripts, can fail at any step, and keeps
// account of what it handed out, so a test can check that all of it came back, last obtained
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "font_records/font_library.h"

namespace vlet::records::testing_support {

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

// Serves its script through library() for as long as it lives. The table's context is this
// fake's account, so fakes may live side by side, each used from one thread at a time.
class FakeFontLibrary {
 public:
  explicit FakeFontLibrary(FakeFontSet script);
  ~FakeFontLibrary();
  FakeFontLibrary(const FakeFontLibrary&) = delete;
  FakeFontLibrary& operator=(const FakeFontLibrary&) = delete;

  const FontLibrary& library() const;

  // How many calls the table's functions received, releases included.
  std::size_t calls() const;
  // The byte count of each openFontSet call, in call order.
  std::vector<std::uint64_t> openedSizes() const;
  // The last call that asked the library something rather than releasing, with its face
  // index where it has one: "openFontSet", "getTypefaceCount", "getTypeface(1)",
  // "getFontFamilyName(1)". It tells where the reading stopped. Empty before any call.
  std::string lastQuery() const;
  // How many objects were given back.
  std::size_t released() const;
  // Every breach of the library's ownership rules, in the order seen, then every object
  // still held: "face 1 released before PS1" (a release of anything but the last obtained
  // object still held), "null passed to freeString", "getFontWeight given a handle not held"
  // (never obtained, or already released), "face 0 never released". Objects are named
  // "set", "face <index>", or a string by its text. Empty when everything obtained was
  // released, last obtained first.
  std::vector<std::string> faults() const;

  struct Account;  // what the table's functions keep track of

 private:
  std::unique_ptr<Account> account_;
  FontLibrary library_;
};

}  // namespace vlet::records::testing_support
