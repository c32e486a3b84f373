// A font file shown to FreeType through a stream of our own rather than as plain memory, so
// that we choose what FreeType sees of a collection and can count what it reads.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "fontset/big_endian.h"

namespace vlet::fontset {

class FaceView {
 public:
  // The whole of font, which must outlive the view.
  explicit FaceView(Bytes font);
  // FreeType keeps the stream's address, so the view neither copies nor moves.
  FaceView(const FaceView&) = delete;
  FaceView& operator=(const FaceView&) = delete;

  // The stream for FT_Open_Face; the view must outlive every face opened through it.
  FT_Stream stream() { return &stream_; }
  // The bytes FreeType has read through the stream so far.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count);

  Bytes font_;
  FT_StreamRec stream_{};
  std::uint64_t bytesRead_ = 0;
};

}  // namespace vlet::fontset
