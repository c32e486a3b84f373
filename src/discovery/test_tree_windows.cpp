// The Windows half of the test helpers: the tree of links CTest makes before the tests run.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/utf16_windows.h"
#include "discovery/host_path.h"
#include "discovery/test_tree.h"

namespace vlet::discovery::testing_support {
namespace {

std::string absoluteLinkTree() {
  auto root = makeAbsolute(VLET_LINK_TREE);
  if (!root) {
    ADD_FAILURE() << root.error().text;
    return VLET_LINK_TREE;
  }
  if (::GetFileAttributesW(toUtf16(*root).c_str()) == INVALID_FILE_ATTRIBUTES)
    ADD_FAILURE() << "no tree of links at " << *root << ": CTest makes it before this test runs";
  return *root;
}

}  // namespace

LinkTree::LinkTree()
    : root_(absoluteLinkTree()),
      windir_("windir", path("win")),
      localAppData_("localappdata", path("local")) {}

std::string LinkTree::path(std::string_view relative) const {
  return root_ + kPathSeparator + hostSeparators(std::string(relative));
}

}  // namespace vlet::discovery::testing_support
