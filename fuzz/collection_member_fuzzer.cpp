// Any bytes and face index through the cut of one face out of a collection: what it allocates
// and holds stays within a small multiple of the input and never grows with the tables, the font
// it makes is at most 2.25 times the input, and a face our font library opens inside the
// collection opens from the cut font alike, with the same names and classes.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fontset/collection_member.h"
#include "fontset/fontset.h"
#include "fuzz_check.h"

namespace {

using vlet::fuzz::check;

// Bytes allocated while counting is on; the target runs on one thread.
bool counting = false;
std::size_t requested = 0;

struct FaceSummary {
  std::optional<std::string> postScriptName;
  std::optional<std::string> familyName;
  std::int32_t weight = 0;
  std::int32_t width = 0;
  std::int32_t italic = 0;
  bool operator==(const FaceSummary&) const = default;
};

std::optional<std::string> takeString(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  freeString(text);
  return copy;
}

// What the font library reports of face `index` of the font in bytes; nothing when it cannot
// open that face.
std::optional<FaceSummary> summarize(const void* bytes, std::size_t size, std::uint64_t index) {
  FontSetHandle set = openFontSet(bytes, size);
  if (set == nullptr) return std::nullopt;
  std::optional<FaceSummary> summary;
  if (TypefaceHandle face = getTypeface(set, index); face != nullptr) {
    summary =
        FaceSummary{takeString(getFontPostscriptName(face)), takeString(getFontFamilyName(face)),
                    getFontWeight(face), getFontWidth(face), getFontItalic(face)};
    freeTypeface(face);
  }
  freeFontSet(set);
  return summary;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // AddressSanitizer's allocator tells of every allocation, whichever way it was asked for.
  __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t size) {
        if (counting) requested += size;
      },
      [](const volatile void*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Mostly the first few faces, now and then any index at all.
  const std::uint32_t index = input.ConsumeBool()
                                  ? input.ConsumeIntegral<std::uint32_t>()
                                  : input.ConsumeIntegralInRange<std::uint32_t>(0, 3);
  const std::vector<std::uint8_t> collection = input.ConsumeRemainingBytes<std::uint8_t>();

  requested = 0;
  counting = true;
  auto cut = vlet::fontset::cutCollectionMember(collection, index);
  counting = false;
  // The table records of at most one directory that lies inside the input, the new directory
  // and the pieces, at most four a table: never the tables themselves.
  check(requested <= 4 * collection.size() + 4096, "the cut allocates within 4x the input");
  if (!cut) {
    check(!cut.error().text.empty() && cut.error().text.find('\n') == std::string::npos,
          "a refusal is one line");
    return 0;
  }
  check(cut->own.size() + cut->pieces.size() * sizeof(vlet::fontset::CutPiece) <=
            3 * collection.size() + 4096,
        "what the cut holds stays within 3x the input");
  auto member = vlet::fontset::extractCollectionMember(collection, index);
  check(member.has_value() && member->bytes.size() == cut->size, "the joined cut has its size");
  // The directory lies inside the input, and the tables claim no more than the input holds.
  check(member->bytes.size() <= 2 * collection.size() + collection.size() / 4 + 16,
        "the cut font is at most 2.25x the input");

  const auto inCollection = summarize(collection.data(), collection.size(), index);
  if (!inCollection) return 0;
  const auto alone = summarize(member->bytes.data(), member->bytes.size(), 0);
  check(alone.has_value(), "a face that opens in its collection opens alone");
  check(*alone == *inCollection, "the face alone reads as it did in its collection");
  return 0;
}
