// Operations on host paths held as UTF-8 text: join, clean, base name, absolute form and the
// "lies inside a directory" test that the font lookup uses. Purely lexical unless noted.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::discovery {

// The host's path separator: '/' on POSIX hosts, '\\' on Windows.
extern const char kPathSeparator;

// Normalizes a file-system path lexically: repeated separators fold into one, "." elements go, ".."
// removes the element before it (kept at the start of a relative path, dropped after the root), no
// separator is left at the end, and an empty result reads ".". On Windows '/' becomes '\\', and
// a volume is kept as it stands: a drive (C:), a share (\\server\share), or a namespace prefix
// with the element after it (\\.\C:, \\?\C:, \\.\pipe).
std::string normalizeHostPath(std::string_view path);

// Joins the non-empty elements with one separator (none after a bare drive such as C:, whose
// working directory what follows is relative to) and cleans the result; gives "" when every
// element is empty.
std::string joinPath(std::initializer_list<std::string_view> elements);

// The last element of a name given by a client, on every host by the same rules: separators at
// the end ('/' and '\\' alike) are dropped, a leading drive letter with its colon or a
// \\server\share prefix is set aside, and the part after the last separator is taken. An empty
// name gives "."; a name of which nothing remains gives kPathSeparator alone.
std::string baseName(std::string_view path);

// The path made absolute against the working directory and cleaned; on Windows \x against
// the working directory's drive and C:x against drive C's own working directory. Fails with
// "get working directory: <cause>" when the working directory cannot be read.
[[nodiscard]] Result<std::string> makeAbsolute(std::string_view path);

// The part of path below directory, both made absolute and cleaned: what follows the
// directory and a separator. Nothing when path does not lie below directory (letter case
// compared as isInsideDirectory does) or when either cannot be made absolute.
std::optional<std::string> pathBelow(std::string_view path, std::string_view directory);

// True when path, made absolute and cleaned, lies below directory made absolute and cleaned:
// it begins with the directory followed by a separator. Letter case counts where the host's
// file systems let it count (POSIX), and is ignored where they do not (Windows). False when
// either path cannot be made absolute.
bool isInsideDirectory(std::string_view path, std::string_view directory);

}  // namespace vlet::discovery
