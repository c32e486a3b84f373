// The fake font library. Every object it hands out stays in its account until the fake goes,
// so an address is never handed out twice and a stale handle is always told from a live one;
// the objects not yet released form a stack, and a release is checked against its top.
#include "font_records/testing/fake_font_library.h"

#include <algorithm>
#include <utility>

namespace vlet::records::testing_support {

struct FakeFontLibrary::Account {
  enum class Kind { kSet, kFace, kString };
  struct Object {
    Kind kind;
    std::string name;       // "set", "face <index>", or a string's text
    std::size_t index = 0;  // of a face in the script
    std::string text{};     // of a string; its handle points at it
    void* handle() { return kind == Kind::kString ? text.data() : static_cast<void*>(this); }
  };

  FakeFontSet script;
  std::size_t calls = 0;
  std::vector<std::uint64_t> openedSizes{};
  std::string lastQuery{};
  std::size_t released = 0;
  std::vector<std::string> faults{};
  std::vector<std::unique_ptr<Object>> obtained{};  // everything handed out, in order
  std::vector<Object*> held{};                      // what is not yet released, in order
};

namespace {

using Account = FakeFontLibrary::Account;
using Kind = Account::Kind;
using Object = Account::Object;

// The fake whose table made the call, from the table's context.
Account& account(void* context) {
  auto& a = *static_cast<Account*>(context);
  ++a.calls;
  return a;
}

Account& query(void* context, std::string call) {
  Account& a = account(context);
  a.lastQuery = std::move(call);
  return a;
}

// Hands out a new object and returns its handle.
void* obtain(Account& a, Object object) {
  auto& added = a.obtained.emplace_back(std::make_unique<Object>(std::move(object)));
  a.held.push_back(added.get());
  return added->handle();
}

// The held object of kind behind handle, or null after noting the fault.
Object* find(Account& a, const void* handle, Kind kind, const char* function) {
  if (handle == nullptr) {
    a.faults.push_back(std::string("null passed to ") + function);
    return nullptr;
  }
  auto it = std::ranges::find_if(
      a.held, [&](Object* o) { return o->kind == kind && o->handle() == handle; });
  if (it != a.held.end()) return *it;
  a.faults.push_back(std::string(function) + " given a handle not held");
  return nullptr;
}

void release(void* context, const void* handle, Kind kind, const char* function) {
  Account& a = account(context);
  Object* object = find(a, handle, kind, function);
  if (object == nullptr) return;
  if (object != a.held.back())
    a.faults.push_back(object->name + " released before " + a.held.back()->name);
  std::erase(a.held, object);
  ++a.released;
}

std::string withIndex(const char* function, std::size_t index) {
  return std::string(function) + "(" + std::to_string(index) + ")";
}

// The scripted face behind a typeface handle, or null after noting the fault.
const FakeFace* scriptedFace(Account& a, TypefaceHandle face, const char* function) {
  a.lastQuery = function;
  Object* object = find(a, face, Kind::kFace, function);
  if (object == nullptr) return nullptr;
  a.lastQuery = withIndex(function, object->index);
  return &a.script.faces[object->index];
}

char* obtainName(Account& a, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  return static_cast<char*>(obtain(a, Object{.kind = Kind::kString, .name = *name, .text = *name}));
}

FontSetHandle openFontSet(void* context, const void* bytes, std::uint64_t size) {
  auto& a = query(context, "openFontSet");
  a.openedSizes.push_back(size);
  if (bytes == nullptr || a.script.openFails) return nullptr;
  // The library's own types stay undefined here: a handle is an address that is only
  // compared, never read through.
  return static_cast<FontSetHandle>(obtain(a, Object{.kind = Kind::kSet, .name = "set"}));
}

std::int32_t getTypefaceCount(void* context, FontSetHandle set) {
  auto& a = query(context, "getTypefaceCount");
  if (find(a, set, Kind::kSet, "getTypefaceCount") == nullptr) return 0;
  return a.script.count.value_or(static_cast<std::int32_t>(a.script.faces.size()));
}

TypefaceHandle getTypeface(void* context, FontSetHandle set, std::uint64_t index) {
  auto& a = query(context, withIndex("getTypeface", index));
  if (find(a, set, Kind::kSet, "getTypeface") == nullptr) return nullptr;
  if (index >= a.script.faces.size() || a.script.faces[index].missing) return nullptr;
  Object face{.kind = Kind::kFace, .name = "face " + std::to_string(index), .index = index};
  return static_cast<TypefaceHandle>(obtain(a, std::move(face)));
}

char* getFontPostscriptName(void* context, TypefaceHandle face) {
  auto& a = account(context);
  const FakeFace* scripted = scriptedFace(a, face, "getFontPostscriptName");
  return scripted ? obtainName(a, scripted->postScript) : nullptr;
}

char* getFontFamilyName(void* context, TypefaceHandle face) {
  auto& a = account(context);
  const FakeFace* scripted = scriptedFace(a, face, "getFontFamilyName");
  return scripted ? obtainName(a, scripted->family) : nullptr;
}

std::int32_t getFontWeight(void* context, TypefaceHandle face) {
  const FakeFace* scripted = scriptedFace(account(context), face, "getFontWeight");
  return scripted ? scripted->weight : 0;
}

std::int32_t getFontWidth(void* context, TypefaceHandle face) {
  const FakeFace* scripted = scriptedFace(account(context), face, "getFontWidth");
  return scripted ? scripted->width : 0;
}

std::int32_t getFontItalic(void* context, TypefaceHandle face) {
  const FakeFace* scripted = scriptedFace(account(context), face, "getFontItalic");
  return scripted ? scripted->italic : 0;
}

void freeString(void* context, char* text) { release(context, text, Kind::kString, "freeString"); }
void freeTypeface(void* context, TypefaceHandle face) {
  release(context, face, Kind::kFace, "freeTypeface");
}
void freeFontSet(void* context, FontSetHandle set) {
  release(context, set, Kind::kSet, "freeFontSet");
}

// The fake's functions; each fake's copy carries its own account as the context.
constexpr FontLibrary kFakeFunctions{
    .context = nullptr,
    .openFontSet = &openFontSet,
    .getTypefaceCount = &getTypefaceCount,
    .getTypeface = &getTypeface,
    .getFontPostscriptName = &getFontPostscriptName,
    .getFontFamilyName = &getFontFamilyName,
    .getFontWeight = &getFontWeight,
    .getFontWidth = &getFontWidth,
    .getFontItalic = &getFontItalic,
    .freeString = &freeString,
    .freeTypeface = &freeTypeface,
    .freeFontSet = &freeFontSet,
};

}  // namespace

FakeFontLibrary::FakeFontLibrary(FakeFontSet script)
    : account_(std::make_unique<Account>(Account{.script = std::move(script)})),
      library_(kFakeFunctions) {
  library_.context = account_.get();
}

FakeFontLibrary::~FakeFontLibrary() = default;

const FontLibrary& FakeFontLibrary::library() const { return library_; }

std::size_t FakeFontLibrary::calls() const { return account_->calls; }

std::vector<std::uint64_t> FakeFontLibrary::openedSizes() const { return account_->openedSizes; }

std::string FakeFontLibrary::lastQuery() const { return account_->lastQuery; }

std::size_t FakeFontLibrary::released() const { return account_->released; }

std::vector<std::string> FakeFontLibrary::faults() const {
  std::vector<std::string> faults = account_->faults;
  for (const Object* object : account_->held) faults.push_back(object->name + " never released");
  return faults;
}

}  // namespace vlet::records::testing_support
