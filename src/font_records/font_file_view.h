// Handing the bytes of one font file to the font library at the lowest cost. The library is
// given a buffer laid out like the file. Where the host's font engine is known to read only a
// few of a font's tables when it opens its faces (FreeType: names, classes and the small
// tables it checks, not outlines, metrics or layout), only those parts are read from the file
// (font_file_view_posix.h); elsewhere the whole file is read or mapped (base/file_view.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/error.h"

namespace vlet::records {

// Offsets inside a font file are 32-bit numbers: no font file is larger than this.
inline constexpr std::uint64_t kLargestFontFile = std::uint64_t{1} << 32;

// Runs `work` over the font file at `path`, laid out as in the file, so that opening its faces
// sees what it would see in the whole file. The bytes are valid only during `work`. Fails as
// viewWholeFile does, with "read <path>: the file changed while it was read" when the file
// shrank while its parts were read (`work` has not run then), and with "read <path>: larger
// than a font file can be" for a file above kLargestFontFile bytes, which is neither read nor
// mapped.
[[nodiscard]] Result<void> viewFontFile(
    const std::string& path, const std::function<void(std::span<const std::byte>)>& work);

}  // namespace vlet::records
