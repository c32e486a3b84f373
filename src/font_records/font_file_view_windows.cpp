// DirectWrite may look at any table of a font when it opens a face, so it is always shown the
// whole file.
#include "base/file_view.h"
#include "font_records/font_file_view.h"

namespace vlet::records {

Result<void> viewFontFile(const std::string& path,
                          const std::function<void(std::span<const std::byte>)>& work) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  auto size = file->size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  if (*size > kLargestFontFile) return fail("read " + path + ": larger than a font file can be");
  return viewWholeFile(*file, path, *size, work);
}

}  // namespace vlet::records
