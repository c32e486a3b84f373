// Opening FreeType instances, faces and raw sfnt tables.
#include "fontset/freetype_handles.h"

#include FT_TRUETYPE_TABLES_H

#include <limits>

namespace vlet::fontset {

FT_Library threadLibrary() {
  // Per thread (a thread-local that pays): FreeType's instances may not be shared between
  // threads, and starting one per font file would cost more than reading a small file.
  thread_local LibraryHandle library;
  if (!library) {
    FT_Library started = nullptr;
    if (FT_Init_FreeType(&started) == 0) library.reset(started);
  }
  return library.get();
}

namespace {

FaceHandle openSfnt(FT_Library library, const FT_Open_Args& args, FT_Long index) {
  FT_Face face = nullptr;
  if (FT_Open_Face(library, &args, index, &face) != 0) return nullptr;
  FaceHandle owned(face);
  // Every name and class we report comes from sfnt tables, so other formats FreeType reads
  // (Type 1, bitmap fonts, bare CFF) are no font to us.
  if (!FT_IS_SFNT(face)) return nullptr;
  return owned;
}

}  // namespace

FaceHandle openSfntFace(FT_Library library, Bytes bytes, FT_Long index) {
  // FreeType takes a font's size as a signed long.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) {
    return nullptr;
  }
  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY;
  args.memory_base = bytes.data();
  args.memory_size = static_cast<FT_Long>(bytes.size());
  return openSfnt(library, args, index);
}

FaceHandle openSfntFace(FT_Library library, FT_Stream stream, FT_Long index) {
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  return openSfnt(library, args, index);
}

std::vector<std::uint8_t> loadTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return {};
  // A table directory may claim any length; no table is larger than the file holding it.
  if (length == 0 || length > face->stream->size) return {};
  std::vector<std::uint8_t> table(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) return {};
  return table;
}

}  // namespace vlet::fontset
