// The face route while another program holds a font file open without sharing it, which only
// Windows lets a program do: the file drops out of the font list like any unreadable file, and
// the face route says why it cannot give a face rather than deny that the face is there.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/utf16_windows.h"
#include "discovery/test_tree.h"
#include "service/testing/route_answers.h"

namespace vlet {
namespace {

using discovery::testing_support::FontDirsIn;
using discovery::testing_support::TempTree;
using testing_support::routeAnswer;
using testing_support::signedRequest;

// Holds a file open, shared with no one, for as long as it lives.
class HeldWithoutSharing {
 public:
  explicit HeldWithoutSharing(const std::string& path)
      : handle_(::CreateFileW(toUtf16(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldWithoutSharing() {
    if (held()) ::CloseHandle(handle_);
  }
  HeldWithoutSharing(const HeldWithoutSharing&) = delete;
  HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(Handlers, FaceInAFileInUseIsReportedAsInUse) {
  const TempTree tree;
  const FontDirsIn dirs(tree);
  tree.add("win/Fonts/");
  const std::string font = tree.path("win/Fonts/sans-regular.ttf");
  std::filesystem::copy_file(std::string(VLET_TEST_FONTS) + "/sans-regular.ttf",
                             std::filesystem::path(toUtf16(font)));
  struct Case {
    const char* name;
    bool held;
    const char* face;
    unsigned status;
    const char* body;  // nothing: the font itself
  };
  const Case cases[] = {
      {"free", false, "FixtureSans-Regular", 200, nullptr},
      {"held", true, "FixtureSans-Regular", 500,
       "font file 'sans-regular.ttf' is in use by another program\n"},
      {"held, another face asked for", true, "No-Such", 500,
       "font file 'sans-regular.ttf' is in use by another program\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response;
    if (c.held) {
      const HeldWithoutSharing holder(font);
      ASSERT_TRUE(holder.held());
      response = routeAnswer(signedRequest("/font/face", std::string("&ps=") + c.face));
    } else {
      response = routeAnswer(signedRequest("/font/face", std::string("&ps=") + c.face));
    }
    EXPECT_EQ(response.status, c.status);
    if (c.body != nullptr) {
      EXPECT_EQ(response.body, c.body);
    }
  }
}

}  // namespace
}  // namespace vlet
