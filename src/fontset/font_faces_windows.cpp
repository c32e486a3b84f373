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

#include "fontset/collection_header.h"
#include "fontset/com_owner_windows.h"
#include "fontset/font_faces.h"
#include "fontset/font_file_loader_windows.h"
#include "fontset/later_faces.h"
#include "fontset/table_directory.h"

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

// Where the table directory of face index starts; past the end of font when a collection's
// header does not reach that face.
std::uint32_t offsetTableOfFace(Bytes font, std::int32_t index) {
  if (!isCollection(font)) return 0;
  return offsetTableOf(font, static_cast<std::uint32_t>(index))
      .value_or(std::numeric_limits<std::uint32_t>::max());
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
// are obtained, so they go last-obtained-first.
//
// A face is shown to DirectWrite only when its table directory, and every table it lists, lie
// inside the bytes: DirectWrite under Wine takes a table that lies past the end for one that
// is there with no bytes, and reads through a null pointer (the OS/2 table, as it makes the
// face). Nor is a face shown whose offset the collection's header does not hold, which it would
// read past the bytes to find.
class DirectWriteFont {
 public:
  // font must outlive the object. Throws only std::bad_alloc.
  explicit DirectWriteFont(Bytes font)
      : font_(font),
        factory_(newIsolatedFactory()),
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
    if (!supported || !isSfnt(fileType) || !isSfnt(faceType_)) return;
    // DirectWrite takes a collection's face count as its header states it.
    if (isCollection(font) && !collectionHeaderFits(font)) return;
    faceCount_ = static_cast<std::int32_t>(
        std::min<UINT32>(faces, std::numeric_limits<std::int32_t>::max()));
  }

  // The number of faces the file claims; 0 when DirectWrite cannot start or the file is no
  // sfnt font.
  std::int32_t faceCount() const { return faceCount_; }

  // Face index; nothing when it cannot be opened. Throws only std::bad_alloc.
  std::optional<FaceMetadata> readFace(std::int32_t index) const {
    if (faceCount_ == 0 || !tablesLieInside(font_, offsetTableOfFace(font_, index))) {
      return std::nullopt;
    }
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
  Bytes font_;
  ComOwner<IDWriteFactory> factory_;
  ComOwner<IDWriteFontFileLoader> loader_;
  LoaderRegistration registration_;
  ComOwner<IDWriteFontFile> file_;
  DWRITE_FONT_FACE_TYPE faceType_ = DWRITE_FONT_FACE_TYPE_UNKNOWN;
  std::int32_t faceCount_ = 0;
};

}  // namespace

std::optional<FontFaces> readFontFaces(Bytes font) {
  const DirectWriteFont file(font);
  // The first face must open for the file to count as a font.
  std::optional<FaceMetadata> first = file.readFace(0);
  if (!first) return std::nullopt;
  FontFaces faces;
  faces.faceCount = file.faceCount();
  faces.faces.push_back(std::move(*first));
  readLaterFaces(font, faces, [&file](std::int32_t index) { return file.readFace(index); });
  return faces;
}

std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index) {
  const DirectWriteFont file(font);
  return file.readFace(index);
}

}  // namespace vlet::fontset
