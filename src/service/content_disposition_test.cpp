#include "service/content_disposition.h"

#include <gtest/gtest.h>

#include <string>

namespace vlet {
namespace {

TEST(ContentDisposition, NamesTheDownloadWithoutLettingTheNameChangeTheHeader) {
  struct Case {
    const char* what;
    std::string name;
    std::string header;
  };
  const Case cases[] = {
      {"plain name, as always", "DejaVuSans-Bold.ttf", "attachment; filename=DejaVuSans-Bold.ttf"},
      {"other ASCII punctuation stays bare", "a(b),c=d.ttf", "attachment; filename=a(b),c=d.ttf"},
      {"a NUL byte is replaced", std::string("a\0b.ttf", 7), "attachment; filename=a_b.ttf"},
      {"line ends, tab and DEL are replaced", "a\r\n\t\x7f.ttf", "attachment; filename=a____.ttf"},
      {"a semicolon adds no parameter", "semi;filename=evil.exe.ttf",
       "attachment; filename=\"semi;filename=evil.exe.ttf\"; "
       "filename*=UTF-8''semi%3Bfilename%3Devil.exe.ttf"},
      {"a space", "Noto Sans.ttf",
       "attachment; filename=\"Noto Sans.ttf\"; filename*=UTF-8''Noto%20Sans.ttf"},
      {"quote and backslash do not end the quoted name", "a\"b\\c.otf",
       "attachment; filename=\"a_b_c.otf\"; filename*=UTF-8''a%22b%5Cc.otf"},
      {"one stand-in for each non-ASCII character", "Ärger-日本.ttf",
       "attachment; filename=\"_rger-__.ttf\"; "
       "filename*=UTF-8''%C3%84rger-%E6%97%A5%E6%9C%AC.ttf"},
      {"an escape byte is replaced", "\x1b[1m.ttf", "attachment; filename=_[1m.ttf"},
      {"an escape byte and a byte above 127", "\x1b[1m\xff.ttf",
       "attachment; filename=\"_[1m_.ttf\"; filename*=UTF-8''_%5B1m%FF.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(attachmentDisposition(c.name), c.header);
  }
}

}  // namespace
}  // namespace vlet
