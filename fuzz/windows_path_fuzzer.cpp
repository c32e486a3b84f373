// Any two paths through Windows' path rules, on Linux: cleaning gives a fixed point with one
// kind of separator and no "." or ".." left to fold; joining and base names stay consistent
// with it; and whatever the "lies inside a directory" test accepts really lies below that
// directory, letter case aside.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "discovery/host_path.h"
#include "discovery/host_path_host.h"
#include "fuzz_check.h"

namespace {

using vlet::fuzz::check;
namespace paths = vlet::discovery;

bool hasElement(std::string_view path, std::string_view element) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == element) return true;
    start = end + 1;
  }
  return false;
}

void checkClean(std::string_view path) {
  const std::string clean = paths::normalizeHostPath(path);
  check(!clean.empty(), "a clean path is never empty");
  check(paths::normalizeHostPath(clean) == clean, "cleaning a clean path changes nothing",
        clean + " -> " + paths::normalizeHostPath(clean));
  check(clean.find('/') == std::string::npos, "a clean path has backslashes only");
  const std::size_t volume = paths::host::volumeNameLength(clean);
  const std::string_view rest = std::string_view(clean).substr(volume);
  check(rest.find("\\\\") == std::string_view::npos, "no empty element after the volume");
  check(rest.size() <= 1 || !rest.ends_with('\\'), "no separator at the end");
  // A "." stays only alone, or in front of an element that would otherwise read as a drive.
  std::string_view elements = rest.substr(rest.starts_with('\\') ? 1 : 0);
  if (volume == 0 && elements.starts_with(".\\") &&
      paths::host::volumeNameLength(elements.substr(2)) != 0) {
    elements.remove_prefix(2);
  }
  check(!hasElement(elements, ".") || rest == ".", "no '.' element left", clean);
  if (paths::host::isAbsolute(clean)) check(!hasElement(rest, ".."), "no '..' in an absolute path");
}

void checkBelow(std::string_view path, std::string_view directory) {
  const auto below = paths::pathBelow(path, directory);
  if (!below) return;
  check(!below->empty(), "what lies below is not empty");
  const auto absolutePath = paths::makeAbsolute(path);
  const auto absoluteDirectory = paths::makeAbsolute(directory);
  check(absolutePath && absoluteDirectory, "both sides could be made absolute");
  check(paths::host::isAbsolute(*absolutePath), "the absolute form is absolute");
  std::string prefix = *absoluteDirectory;
  if (!prefix.ends_with('\\')) prefix += '\\';
  check(
      vlet::unicode::toLowerSimple(*absolutePath) == vlet::unicode::toLowerSimple(prefix + *below),
      "the path is the directory, a separator and what lies below");
  // A directory that ends inside the path's volume ("\\?\" or "\\?\UNC" before
  // "\\?\UNC\server\share") leaves part of that volume below it, where "." and ".." are
  // a server's or a share's name and a root may follow; no font directory is such a prefix.
  if (paths::host::volumeNameLength(*absolutePath) >= prefix.size()) return;
  check(!hasElement(*below, "..") && !hasElement(*below, "."), "what lies below never climbs",
        *below);
  check(!below->starts_with('\\') && below->find('/') == std::string::npos,
        "what lies below is relative, with backslashes only", *below);
}

}  // namespace

// The input: the directory up to the first NUL, then the path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = std::min(text.find('\0'), text.size());
  const std::string directory(text.substr(0, nul));
  const std::string path(text.substr(std::min(nul + 1, text.size())));
  checkClean(path);
  checkClean(directory);
  const std::string joined = paths::joinPath({directory, path});
  check(joined.empty() == (directory.empty() && path.empty()), "joining gives text from text");
  if (!joined.empty()) check(paths::normalizeHostPath(joined) == joined, "a joined path is clean");
  const std::string base = paths::baseName(path);
  check(!base.empty(), "a base name is never empty");
  check(base == "\\" || base.find_first_of("/\\") == std::string::npos,
        "a base name holds no separator");
  checkBelow(path, directory);
  return 0;
}
