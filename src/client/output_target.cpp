#include "client/output_target.h"

#include <system_error>

namespace vlet::client {
namespace {

namespace fs = std::filesystem;

bool isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

// Nothing there, or a regular file: what a download may create or replace.
bool mayWriteFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular;
}

// The last part of a name, when it can name a file of its own.
std::string lastPart(std::string_view name) {
  const auto slash = name.find_last_of('/');
  // A host with more separators (on Windows a backslash, and a drive's colon) cuts further.
  std::string part = utf8FromPath(
      pathFromUtf8(slash == std::string_view::npos ? name : name.substr(slash + 1)).filename());
  if (part == "." || part == ".." || part.find('\0') != std::string::npos) return {};
  return part;
}

}  // namespace

Result<OutputTarget> checkOutputTarget(const std::string& target) {
  if (target == "-") return OutputTarget{OutputTarget::Kind::kStandardOutput, {}};
  const fs::path path = pathFromUtf8(target);
  if (isFolder(path)) return OutputTarget{OutputTarget::Kind::kFolder, path};
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::regular) return OutputTarget{OutputTarget::Kind::kFile, path};
  if (status.type() != fs::file_type::not_found)
    return fail("write " + target + ": not a regular file or folder");
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (isFolder(parent)) return OutputTarget{OutputTarget::Kind::kFile, path};
  if (fs::exists(fs::symlink_status(parent, ec)))
    return fail("write " + target + ": " + utf8FromPath(parent) + " is not a folder");
  return fail("write " + target + ": folder " + utf8FromPath(parent) + " does not exist");
}

Result<fs::path> fileInFolder(const fs::path& folder, std::string_view offeredName,
                              std::string_view requestedName) {
  std::string name = lastPart(offeredName);
  if (name.empty()) name = lastPart(requestedName);
  if (name.empty())
    return fail("write " + utf8FromPath(folder) + ": no file name to save the font under");
  fs::path path = folder / pathFromUtf8(name);
  if (!mayWriteFile(path)) return fail("write " + utf8FromPath(path) + ": not a regular file");
  return path;
}

fs::path pathFromUtf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string dispositionFileName(std::string_view disposition) {
  constexpr std::string_view kKey = "filename=";
  const auto at = disposition.find(kKey);
  if (at == std::string_view::npos) return {};
  std::string_view name = disposition.substr(at + kKey.size());
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  return std::string(name);
}

}  // namespace vlet::client
