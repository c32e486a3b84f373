// The two Windows path rules that ask Windows itself, stood in for on Linux so that the text
// rules can be fuzzed here: a fixed working directory on drive C (and for other drives their
// root), and letter case compared by Unicode's simple lower-case mapping, as Windows' ordinal
// comparison that ignores case does for the letters that matter in paths.
#include <string>

#include "base/unicode.h"
#include "discovery/host_path.h"
#include "discovery/host_path_host.h"

namespace vlet::discovery::host {

Result<std::string> absoluteFromRelative(std::string_view path) {
  constexpr std::string_view kWorkingDirectory = "C:\\Users\\fuzz";
  if (volumeNameLength(path) == 2) {
    const bool onDriveC = path[0] == 'C' || path[0] == 'c';
    const std::string directory =
        onDriveC ? std::string(kWorkingDirectory) : std::string(path.substr(0, 2)) + "\\";
    return joinPath({directory, path.substr(2)});
  }
  if (!path.empty() && isPathSeparator(path[0])) return normalizeHostPath("C:" + std::string(path));
  return joinPath({kWorkingDirectory, path});
}

bool samePathText(std::string_view a, std::string_view b) {
  return unicode::toLowerSimple(a) == unicode::toLowerSimple(b);
}

}  // namespace vlet::discovery::host
