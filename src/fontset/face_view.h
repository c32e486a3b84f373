// A collection shown to FreeType one face at a time. A collection's header lists the offset
// table of every face, and FreeType reads that whole list whenever it opens any face: opened
// through the whole file, each of n faces costs time in n, and the collection in n squared. A
// view shows the file with a header that lists one face only, so that opening a face costs what
// that face costs.
//
// Only the header changes, and only its face count and first offset (bytes 8 to 15): the
// offsets inside an offset table count from the start of the file, so every other byte stays
// where it is. In a well-formed collection those eight bytes lie inside the header, away from
// every face's tables; a malformed face whose tables reach into them reads the view's bytes.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>

#include "sfnt/layout.h"

namespace vlet::fontset {

using sfnt::Bytes;

class FaceView {
 public:
  // collection showing the one face whose offset table starts at tableOffset. collection must
  // hold a collection header of at least one face and outlive the view.
  FaceView(Bytes collection, std::uint32_t tableOffset);
  // FreeType keeps the stream's address, so the view neither copies nor moves.
  FaceView(const FaceView&) = delete;
  FaceView& operator=(const FaceView&) = delete;

  // The stream for FT_Open_Face, where the face is index 0; the view must outlive every face
  // opened through it.
  FT_Stream stream() { return &stream_; }
  // The bytes FreeType has read through the stream so far.
  std::uint64_t bytesRead() const { return bytesRead_; }

  // 'ttcf', version, face count, and the offset of the first face's offset table.
  static constexpr std::size_t kHeaderSize = sfnt::collectionHeaderSize(1);

 private:
  static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count);

  Bytes collection_;
  std::array<std::uint8_t, kHeaderSize> header_{};
  FT_StreamRec stream_{};
  std::uint64_t bytesRead_ = 0;
};

}  // namespace vlet::fontset
