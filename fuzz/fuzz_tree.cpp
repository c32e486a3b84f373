// The fixture tree of fuzz_tree.h, built from the committed test fonts.
#include "fuzz_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vlet::fuzz {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void giveUp(const std::string& step, const std::error_code& error) {
  std::fprintf(stderr, "fuzz tree: %s: %s\n", step.c_str(), error.message().c_str());
  std::exit(1);
}

void copyFont(const char* name, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  if (!error) fs::copy_file(fs::path(VLET_TEST_FONTS) / name, to, error);
  if (error) giveUp("copy " + to.string(), error);
}

void link(const fs::path& target, const fs::path& at) {
  std::error_code error;
  fs::create_symlink(target, at, error);
  if (error) giveUp("link " + at.string(), error);
}

FontTree build() {
  char pattern[] = "/tmp/vlet-fuzz-tree.XXXXXX";
  if (::mkdtemp(pattern) == nullptr)
    giveUp("make temporary folder", std::error_code(errno, std::generic_category()));
  const fs::path root = pattern;
  const fs::path system = root / "system" / "Fonts";
  const fs::path user = root / "user" / "Microsoft" / "Windows" / "Fonts";
  const fs::path outside = root / "outside";

  copyFont("sans-regular.ttf", system / "Sans-Regular.ttf");
  copyFont("sans-bold.ttf", system / "nested" / "deeper" / "Sans-Bold.TTF");
  copyFont("serif-italic.otf", system / "nested" / "Serif-Italic.otf");
  copyFont("trio.ttc", system / "Trio.ttc");
  copyFont("not-a-font.ttf", system / "not-a-font.ttf");
  copyFont("truncated.ttf", system / "truncated.ttf");
  copyFont("sans-regular.ttf", user / "Sans-Regular.ttf");
  copyFont("condensed-light-oblique.ttf", user / "Condensed.ttf");
  copyFont("sans-bold.ttf", outside / "Secret.ttf");
  copyFont("sans-bold.ttf", outside / "inner" / "Hidden.ttf");
  copyFont("sans-bold.ttf", system / "readme.txt");

  link(outside / "Secret.ttf", system / "Linked-Secret.ttf");
  link(outside / "inner", system / "linked-folder");
  link(root / "missing.ttf", user / "Dangling.ttf");
  if (::mkfifo((system / "Pipe.ttf").c_str(), 0600) != 0)
    giveUp("make FIFO", std::error_code(errno, std::generic_category()));

  ::setenv("windir", (root / "system").c_str(), 1);
  ::setenv("localappdata", (root / "user").c_str(), 1);
  return {root.string(), system.string(), user.string()};
}

}  // namespace

const FontTree& makeFontTree() {
  // Never destroyed, so the removal at exit still finds it.
  static const FontTree* const tree = [] {
    auto* made = new FontTree(build());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(makeFontTree().root, ignored);
    });
    return made;
  }();
  return *tree;
}

}  // namespace vlet::fuzz
