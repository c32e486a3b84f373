// The stream behind a FaceView: FreeType asks for bytes by offset from the start.
#include "fontset/face_view.h"

#include <algorithm>
#include <cstring>

namespace vlet::fontset {

FaceView::FaceView(Bytes font) : font_(font) {
  stream_.size = font_.size();
  stream_.descriptor.pointer = this;
  stream_.read = &FaceView::read;
}

unsigned long FaceView::read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
  auto& view = *static_cast<FaceView*>(stream->descriptor.pointer);
  const std::size_t size = view.font_.size();
  // A count of 0 is a seek, which fails only past the end, as in a stream over memory.
  if (count == 0) return offset > size ? 1 : 0;
  if (offset >= size) return 0;
  const std::size_t length = std::min<std::size_t>(count, size - offset);
  std::memcpy(buffer, view.font_.data() + offset, length);
  view.bytesRead_ += length;
  return length;
}

}  // namespace vlet::fontset
