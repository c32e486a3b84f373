// Any name a client could send through the lookup by name, over a small tree with links out of
// it and a FIFO: the answer is a font file inside a font directory, reached through real
// directories only, or the one "cannot find" text.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "discovery/font_files.h"
#include "discovery/font_lookup.h"
#include "discovery/host_path.h"
#include "fuzz_check.h"
#include "fuzz_tree.h"

namespace {

using vlet::fuzz::check;
namespace fs = std::filesystem;

// Whether every folder from the font directory down to the file is a real one, not a link.
bool throughRealFolders(const std::string& directory, const std::string& below) {
  fs::path folder = directory;
  const fs::path inner = below;
  for (auto element = inner.begin(); element != inner.end() && std::next(element) != inner.end();
       ++element) {
    folder /= *element;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  }
  return true;
}

// The search goes by name, so what it finds may be a FIFO or a dangling link named like a font
// (the file route refuses to open those); but it is always an entry of a font directory.
bool isFontInFontDirectory(const std::string& path, const vlet::fuzz::FontTree& tree) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  if (!vlet::discovery::isFontFile(path)) return false;
  for (const std::string& directory : {tree.systemFonts, tree.userFonts}) {
    auto below = vlet::discovery::pathBelow(path, directory);
    if (below && throughRealFolders(directory, *below)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vlet::fuzz::makeFontTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vlet::fuzz::FontTree& tree = vlet::fuzz::makeFontTree();
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  // A leading '!' stands for the tree's root, so that full paths into and out of the tree are
  // reachable without the fuzzer guessing the temporary folder's name.
  std::string name(raw);
  if (!raw.empty() && raw.front() == '!') name = tree.root + std::string(raw.substr(1));

  const auto found = vlet::discovery::findFontFile(name);
  if (found) {
    check(isFontInFontDirectory(*found, tree), "the answer is a font file in a font directory",
          name + " -> " + *found);
    return 0;
  }
  const std::string expected =
      "cannot find font '" + vlet::discovery::baseName(name) + "' in user or system directories";
  check(found.error().text == expected, "a failure is the one cannot-find text",
        found.error().text);
  return 0;
}
