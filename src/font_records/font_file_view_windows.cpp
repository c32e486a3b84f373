// DirectWrite may look at any table of a font when it opens a face, so it is always shown the
// whole file.
#include "base/file_view.h"
#include "font_records/font_file_view.h"

namespace vlet::records {

Result<void> viewFontFile(const std::string& path,
                          const std::function<void(std::span<const std::byte>)>& work) {
  return viewWholeFile(path, work);
}

}  // namespace vlet::records
