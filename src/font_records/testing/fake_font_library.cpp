// The fake font library: handles are small heap objects so that a leak or a double release
// shows up under the sanitizers, and every call is logged by name.
#include "font_records/testing/fake_font_library.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "fontset/fontset.h"

struct FontSet {
  int unused = 0;
};

struct Typeface {
  std::size_t index;
};

namespace vlet::records::testing {
namespace {

FakeFontSet& script() {
  static FakeFontSet current;
  return current;
}

std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

void record(std::string call) { log().push_back(std::move(call)); }

std::string withIndex(const char* name, std::size_t index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

char* copyName(const std::optional<std::string>& name) {
  if (!name) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(name->size() + 1));
  std::memcpy(copy, name->c_str(), name->size() + 1);
  return copy;
}

const FakeFace& faceOf(TypefaceHandle face) { return script().faces.at(face->index); }

}  // namespace

void scriptFontSet(FakeFontSet next) {
  script() = std::move(next);
  log().clear();
}

std::vector<std::string> calls() { return log(); }

}  // namespace vlet::records::testing

using vlet::records::testing::faceOf;
using vlet::records::testing::record;
using vlet::records::testing::script;
using vlet::records::testing::withIndex;

extern "C" {

FontSetHandle openFontSet(const void* bytes, uint64_t size) {
  record("openFontSet(" + std::to_string(size) + ")");
  if (bytes == nullptr || script().openFails) return nullptr;
  return new FontSet;
}

int32_t getTypefaceCount(FontSetHandle /*set*/) {
  record("getTypefaceCount");
  return script().count.value_or(static_cast<int32_t>(script().faces.size()));
}

TypefaceHandle getTypeface(FontSetHandle /*set*/, uint64_t index) {
  record(withIndex("getTypeface", index));
  if (index >= script().faces.size() || script().faces[index].missing) return nullptr;
  return new Typeface{index};
}

char* getFontPostscriptName(TypefaceHandle face) {
  record(withIndex("getFontPostscriptName", face->index));
  return vlet::records::testing::copyName(faceOf(face).postScript);
}

char* getFontFamilyName(TypefaceHandle face) {
  record(withIndex("getFontFamilyName", face->index));
  return vlet::records::testing::copyName(faceOf(face).family);
}

int32_t getFontWeight(TypefaceHandle face) {
  record(withIndex("getFontWeight", face->index));
  return faceOf(face).weight;
}

int32_t getFontWidth(TypefaceHandle face) {
  record(withIndex("getFontWidth", face->index));
  return faceOf(face).width;
}

int32_t getFontItalic(TypefaceHandle face) {
  record(withIndex("getFontItalic", face->index));
  return faceOf(face).italic;
}

void freeString(char* text) {
  record(std::string("freeString(") + (text ? text : "null") + ")");
  std::free(text);
}

void freeTypeface(TypefaceHandle face) {
  record(face ? withIndex("freeTypeface", face->index) : "freeTypeface(null)");
  delete face;
}

void freeFontSet(FontSetHandle set) {
  record(set ? "freeFontSet" : "freeFontSet(null)");
  delete set;
}

}  // extern "C"
