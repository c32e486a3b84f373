// The host-independent half of the path operations; host rules come from host_path_host.h.
#include "discovery/host_path.h"

#include "discovery/host_path_host.h"

namespace vlet::discovery {
namespace {

// Client-supplied names may come from either family of hosts, so the base name treats both
// separators alike everywhere.
bool isAnySeparator(char c) { return c == '/' || c == '\\'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A drive letter with its colon, or two separators, a server name, a separator and a share name.
std::size_t clientVolumeLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) return 2;
  if (path.size() < 5 || !isAnySeparator(path[0]) || !isAnySeparator(path[1]) ||
      isAnySeparator(path[2]) || path[2] == '.') {
    return 0;
  }
  std::size_t i = 3;
  while (i < path.size() && !isAnySeparator(path[i])) ++i;
  if (i + 1 >= path.size() || isAnySeparator(path[i + 1])) return 0;
  ++i;
  while (i < path.size() && !isAnySeparator(path[i])) ++i;
  return i;
}

// "C:" alone names the working directory of drive C, so what is joined to it stays relative to
// that: "C:" and "Fonts" join to "C:Fonts", as Windows reads them. Never true on POSIX hosts.
bool isBareDrive(std::string_view path) {
  return path.size() == 2 && host::volumeNameLength(path) == 2;
}

bool startsDotDot(std::string_view rest) {
  return rest.size() >= 2 && rest[0] == '.' && rest[1] == '.' &&
         (rest.size() == 2 || host::isPathSeparator(rest[2]));
}

bool isDotElement(std::string_view rest) {
  return !rest.empty() && rest[0] == '.' && (rest.size() == 1 || host::isPathSeparator(rest[1]));
}

}  // namespace

std::string normalizeHostPath(std::string_view path) {
  const std::size_t volumeLength = host::volumeNameLength(path);
  std::string volume(path.substr(0, volumeLength));
  for (char& c : volume) {
    if (host::isPathSeparator(c)) c = kPathSeparator;
  }
  path.remove_prefix(volumeLength);
  // A share prefix alone is already clean; a bare drive means its working directory.
  if (path.empty()) return volumeLength > 2 ? volume : volume + ".";

  const bool rooted = host::isPathSeparator(path[0]);
  std::string out;
  // Bytes of out that a ".." may not remove: the root, or leading ".." elements.
  std::size_t fixed = 0;
  if (rooted) {
    out = kPathSeparator;
    fixed = 1;
  }
  std::size_t r = rooted ? 1 : 0;
  while (r < path.size()) {
    std::string_view rest = path.substr(r);
    if (host::isPathSeparator(rest[0])) {
      ++r;
    } else if (isDotElement(rest)) {
      ++r;
    } else if (startsDotDot(rest)) {
      r += 2;
      if (out.size() > fixed) {
        std::size_t w = out.size() - 1;
        while (w > fixed && !host::isPathSeparator(out[w])) --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += kPathSeparator;
        out += "..";
        fixed = out.size();
      }
    } else {
      if (out.size() > (rooted ? 1u : 0u)) out += kPathSeparator;
      while (r < path.size() && !host::isPathSeparator(path[r])) out += path[r++];
    }
  }
  if (out.empty()) out.push_back('.');  // not `= "."`: g++ 12 warns falsely on that
  // Folding ".." can bring an element that reads as a drive to the front of a relative path:
  // "a\..\C:x" names "C:x" in the working directory, not "x" on drive C. ".\" keeps it so.
  if (volumeLength == 0 && !rooted && host::volumeNameLength(out) != 0) {
    out.insert(out.begin(), {'.', kPathSeparator});
  }
  return volume + out;
}

std::string joinPath(std::initializer_list<std::string_view> elements) {
  std::string joined;
  for (std::string_view element : elements) {
    if (element.empty()) continue;
    if (!joined.empty() && !isBareDrive(joined)) joined += kPathSeparator;
    joined += element;
  }
  if (joined.empty()) return joined;
  return normalizeHostPath(joined);
}

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && isAnySeparator(path.back())) path.remove_suffix(1);
  path.remove_prefix(clientVolumeLength(path));
  std::size_t last = path.find_last_of("/\\");
  if (last != std::string_view::npos) path.remove_prefix(last + 1);
  if (path.empty()) return std::string(1, kPathSeparator);
  return std::string(path);
}

Result<std::string> makeAbsolute(std::string_view path) {
  if (host::isAbsolute(path)) return normalizeHostPath(path);
  return host::absoluteFromRelative(path);
}

std::optional<std::string> pathBelow(std::string_view path, std::string_view directory) {
  auto absolutePath = makeAbsolute(path);
  auto absoluteDirectory = makeAbsolute(directory);
  if (!absolutePath || !absoluteDirectory) return std::nullopt;
  std::string_view inner = *absolutePath;
  std::string prefix = *absoluteDirectory;
  // The root is the one clean path that already ends in a separator.
  if (prefix.empty() || !host::isPathSeparator(prefix.back())) prefix += kPathSeparator;
  if (inner.size() <= prefix.size()) return std::nullopt;
  if (!host::samePathText(inner.substr(0, prefix.size()), prefix)) return std::nullopt;
  return std::string(inner.substr(prefix.size()));
}

bool isInsideDirectory(std::string_view path, std::string_view directory) {
  return pathBelow(path, directory).has_value();
}

}  // namespace vlet::discovery
