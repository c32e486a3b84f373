// Reading faces through DirectWrite. Each call makes an isolated factory of its own, shows it
// the caller's bytes through a loader of ours (font_file_loader_windows.h) registered with that
// factory alone, and releases all of it before returning, so what it hands back is plain data.
// A factory shared by all calls could hand one call a face it cached for an earlier one by the
// same loader address and key, made from another font's bytes.
#include <dwrite.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "fontset/com_owner_windows.h"
#include "fontset/face_directory.h"
#include "fontset/font_faces.h"
#include "fontset/font_file_loader_windows.h"
#include "fontset/later_faces.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

// Registers a loader with a factory, if there is one, for as long as it lives.
class LoaderRegistration {
 public:
  LoaderRegistration(IDWriteFactory* factory, IDWriteFontFileLoader* loader)
      : factory_(factory), loader_(loader) {
    if (factory_ != nullptr && FAILED(factory_->RegisterFontFileLoader(loader_))) {
      factory_ = nullptr;
    }
  }
  LoaderRegistration(const LoaderRegistration&) = delete;
  LoaderRegistration& operator=(const LoaderRegistration&) = delete;
  ~LoaderRegistration() {
    if (factory_ != nullptr) factory_->UnregisterFontFileLoader(loader_);
  }

  bool registered() const { return factory_ != nullptr; }

 private:
  IDWriteFactory* factory_;
  IDWriteFontFileLoader* loader_;
};

// Releases a table that DirectWrite lent out.
class LentTable {
 public:
  explicit LentTable(IDWriteFontFace* face) : face_(face) {}
  LentTable(const LentTable&) = delete;
  LentTable& operator=(const LentTable&) = delete;
  ~LentTable() {
    if (lent_) face_->ReleaseFontTable(context_);
  }

  // The table's bytes; empty when the face has none or it cannot be read.
  Bytes borrow(std::uint32_t tag) {
    const void* data = nullptr;
    UINT32 size = 0;
    BOOL exists = FALSE;
    // DirectWrite writes its tags with the first letter in the lowest byte.
    lent_ = SUCCEEDED(face_->TryGetFontTable(std::byteswap(tag), &data, &size, &context_, &exists));
    if (!lent_ || !exists || data == nullptr) return {};
    return {static_cast<const std::uint8_t*>(data), size};
  }

 private:
  IDWriteFontFace* face_;
  void* context_ = nullptr;
  bool lent_ = false;
};

std::vector<std::uint8_t> loadTable(IDWriteFontFace* face, std::uint32_t tag) {
  LentTable table(face);
  const Bytes bytes = table.borrow(tag);
  return {bytes.begin(), bytes.end()};
}

// The sfnt kinds, of file and of face: OpenType with TrueType or CFF outlines, and
// collections. Other kinds DirectWrite knows (Type 1, bitmap and vector fonts) are no font to
// us, as to the FreeType side.
bool isSfnt(DWRITE_FONT_FILE_TYPE type) {
  return type == DWRITE_FONT_FILE_TYPE_TRUETYPE || type == DWRITE_FONT_FILE_TYPE_CFF ||
         type == DWRITE_FONT_FILE_TYPE_OPENTYPE_COLLECTION;
}

bool isSfnt(DWRITE_FONT_FACE_TYPE type) {
  return type == DWRITE_FONT_FACE_TYPE_TRUETYPE || type == DWRITE_FONT_FACE_TYPE_CFF ||
         type == DWRITE_FONT_FACE_TYPE_OPENTYPE_COLLECTION;
}

ComOwner<IDWriteFactory> newIsolatedFactory() {
  IUnknown* factory = nullptr;
  if (FAILED(::DWriteCreateFactory(DWRITE_FACTORY_TYPE_ISOLATED, __uuidof(IDWriteFactory),
                                   &factory))) {
    return nullptr;
  }
  return ComOwner<IDWriteFactory>(static_cast<IDWriteFactory*>(factory));
}

// One font file as a factory of its own sees it. The members are declared in the order they
// are obtained, so they go last-obtained-first. Which faces open is not DirectWrite's to
// decide (faceOpens decides it on every host); it only reads them.
class DirectWriteFont {
 public:
  // font must outlive the object. Throws only std::bad_alloc.
  explicit DirectWriteFont(Bytes font)
      : factory_(newIsolatedFactory()),
        loader_(newFontBytesLoader(font)),
        registration_(factory_.get(), loader_.get()) {
    if (!factory_ || !registration_.registered()) return;
    IDWriteFontFile* file = nullptr;
    if (FAILED(factory_->CreateCustomFontFileReference(&kFontBytesKey, sizeof kFontBytesKey,
                                                       loader_.get(), &file))) {
      return;
    }
    file_.reset(file);
    BOOL supported = FALSE;
    DWRITE_FONT_FILE_TYPE fileType = DWRITE_FONT_FILE_TYPE_UNKNOWN;
    UINT32 faces = 0;
    if (FAILED(file_->Analyze(&supported, &fileType, &faceType_, &faces))) return;
    analyzed_ = supported && isSfnt(fileType) && isSfnt(faceType_);
  }

  // Face index, read by DirectWrite; nothing when it cannot start or make the face. The face
  // must have passed faceOpens, on bytes DirectWrite can take. Throws only std::bad_alloc.
  std::optional<FaceMetadata> readFace(std::int32_t index) const {
    if (!analyzed_) return std::nullopt;
    IDWriteFontFile* files[] = {file_.get()};
    IDWriteFontFace* created = nullptr;
    if (FAILED(factory_->CreateFontFace(faceType_, 1, files, static_cast<UINT32>(index),
                                        DWRITE_FONT_SIMULATIONS_NONE, &created))) {
      return std::nullopt;
    }
    const ComOwner<IDWriteFontFace> face(created);
    return readFaceMetadata([&face](std::uint32_t tag) { return loadTable(face.get(), tag); });
  }

 private:
  ComOwner<IDWriteFactory> factory_;
  ComOwner<IDWriteFontFileLoader> loader_;
  LoaderRegistration registration_;
  ComOwner<IDWriteFontFile> file_;
  DWRITE_FONT_FACE_TYPE faceType_ = DWRITE_FONT_FACE_TYPE_UNKNOWN;
  bool analyzed_ = false;
};

// The number of faces the file claims, as FreeType counts them: a collection's header count
// when the file has room for that many faces, else 0; 1 for a single font.
std::int32_t claimedFaceCount(Bytes font) {
  if (!sfnt::isCollection(font)) return 1;
  if (!sfnt::collectionHeaderFits(font)) return 0;
  return static_cast<std::int32_t>(std::min<std::uint32_t>(
      sfnt::collectionFaceCount(font).value_or(0), std::numeric_limits<std::int32_t>::max()));
}

// Whether DirectWrite must be shown a repaired copy to read the face as faceOpens does: it
// takes neither a table that lies past the end of the file (under Wine it reads through a null
// pointer for it, as it makes the face) nor a TrueType version other than 0x00010000.
bool needsRepair(const FaceDirectory& directory) {
  return directory.damaged || (directory.sfntVersion != sfnt::kTrueTypeVersion &&
                               directory.sfntVersion != sfnt::kCffVersion);
}

// Face index of font, read through file (DirectWrite over font) or, when the face needs it,
// through a factory of its own over a repaired copy. Throws only std::bad_alloc.
std::optional<FaceMetadata> readFace(Bytes font, const DirectWriteFont& file, std::int32_t index) {
  const std::optional<std::uint32_t> offsetTable = offsetTableOfFace(font, index);
  if (!offsetTable || !faceOpens(font, *offsetTable)) return std::nullopt;
  const std::optional<FaceDirectory> directory = readFaceDirectory(font, *offsetTable);
  if (!needsRepair(*directory)) return file.readFace(index);
  const std::vector<std::uint8_t> repaired = repairedFont(font, *offsetTable, *directory);
  const DirectWriteFont repairedFile(repaired);
  return repairedFile.readFace(index);
}

}  // namespace

std::optional<FontFaces> readFontFaces(Bytes font) {
  const std::int32_t faceCount = claimedFaceCount(font);
  if (faceCount == 0) return std::nullopt;
  const DirectWriteFont file(font);
  // The first face must open for the file to count as a font.
  std::optional<FaceMetadata> first = readFace(font, file, 0);
  if (!first) return std::nullopt;
  FontFaces faces;
  faces.faceCount = faceCount;
  faces.faces.push_back(std::move(*first));
  readLaterFaces(font, faces, [&](std::int32_t index) { return readFace(font, file, index); });
  return faces;
}

std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index) {
  if (index >= claimedFaceCount(font)) return std::nullopt;
  const DirectWriteFont file(font);
  return readFace(font, file, index);
}

}  // namespace vlet::fontset
