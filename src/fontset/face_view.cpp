// The stream behind a FaceView: FreeType asks for bytes by offset from the start, and gets the
// collection's own except in the header it is shown.
#include "fontset/face_view.h"

#include <algorithm>
#include <cstring>

namespace vlet::fontset {

FaceView::FaceView(Bytes collection, std::uint32_t tableOffset) : collection_(collection) {
  std::copy_n(collection_.begin(), std::min(kHeaderSize, collection_.size()), header_.begin());
  sfnt::writeU32(std::span(header_).subspan(sfnt::kCollectionFaceCountAt), 1);
  sfnt::writeU32(std::span(header_).subspan(sfnt::kCollectionOffsetTablesAt), tableOffset);
  stream_.size = collection_.size();
  stream_.descriptor.pointer = this;
  stream_.read = &FaceView::read;
}

unsigned long FaceView::read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
  auto& view = *static_cast<FaceView*>(stream->descriptor.pointer);
  const std::size_t size = view.collection_.size();
  // A count of 0 is a seek, which fails only past the end, as in a stream over memory.
  if (count == 0) return offset > size ? 1 : 0;
  if (offset >= size) return 0;
  const std::size_t length = std::min<std::size_t>(count, size - offset);
  std::memcpy(buffer, view.collection_.data() + offset, length);
  for (std::size_t at = offset; at < std::min(offset + length, kHeaderSize); ++at) {
    buffer[at - offset] = view.header_[at];
  }
  view.bytesRead_ += length;
  return length;
}

}  // namespace vlet::fontset
