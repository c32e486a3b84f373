// Reading one font file through the font library into records filed by family and
// PostScript name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "font_records/font_library.h"
#include "font_records/font_record.h"

namespace vlet::records {

// Reads the whole file at path and files one record per face into table (see readFontBytes).
// A file that cannot be read fails with the read error unchanged before library is called,
// and files nothing; a file that shrinks while it is read files nothing either ("read <path>:
// the file changed while it was read").
[[nodiscard]] Result<void> readFontFile(const FontLibrary& library, const std::string& path,
                                        FontFamilyTable& table);

// Opens bytes, the contents of the file at path, through library and files one
// FontRecord per face, replacing a record already filed under the same family and PostScript
// name. The FileName is what follows the last '/' or '\\' of path.
//
// Fails with "sk open font return nil", "sk get font count return 0", "sk get font face
// return nil", "sk get font postscript name return nil" or "sk get font family name return nil";
// faces read before the failure stay filed. Empty bytes fail with "open font <path>: file is
// empty" without calling the library. A negative face count files nothing and succeeds.
// Everything obtained from library is released through it before returning, on every way
// out, last obtained first; the records hold copies of the names.
[[nodiscard]] Result<void> readFontBytes(const FontLibrary& library, std::string_view path,
                                         std::span<const std::byte> bytes, FontFamilyTable& table);

}  // namespace vlet::records
