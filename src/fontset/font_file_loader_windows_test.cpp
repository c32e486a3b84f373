// The streams DirectWrite reads a font in memory through: every fragment it asks for must lie
// inside the bytes, since the offsets and lengths come from the font's own tables.
#include "fontset/font_file_loader_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vlet::fontset {
namespace {

ComOwner<IDWriteFontFileStream> streamOver(Bytes font) {
  const ComOwner<IDWriteFontFileLoader> loader = newFontBytesLoader(font);
  IDWriteFontFileStream* stream = nullptr;
  EXPECT_EQ(loader->CreateStreamFromKey(&kFontBytesKey, sizeof kFontBytesKey, &stream), S_OK);
  return ComOwner<IDWriteFontFileStream>(stream);
}

TEST(FontFileLoaderTest, HandsOutOnlyFragmentsInsideTheBytes) {
  const std::vector<std::uint8_t> font(100, 0x5A);
  const ComOwner<IDWriteFontFileStream> stream = streamOver(font);
  ASSERT_TRUE(stream);
  UINT64 size = 0;
  ASSERT_EQ(stream->GetFileSize(&size), S_OK);
  EXPECT_EQ(size, font.size());

  constexpr UINT64 kMax = std::numeric_limits<UINT64>::max();
  struct Case {
    UINT64 offset;
    UINT64 size;
    bool inside;
  };
  const Case cases[] = {
      {0, 100, true},   {99, 1, true},    {100, 0, true},   {0, 0, true},
      {0, 101, false},  {99, 2, false},   {101, 0, false},  {100, 1, false},
      {1, kMax, false}, {kMax, 2, false}, {kMax, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
    const void* start = &font;
    void* context = &size;
    const HRESULT result = stream->ReadFileFragment(&start, c.offset, c.size, &context);
    EXPECT_EQ(SUCCEEDED(result), c.inside);
    EXPECT_EQ(start, c.inside ? font.data() + c.offset : nullptr);
    EXPECT_EQ(context, nullptr);
    if (SUCCEEDED(result)) stream->ReleaseFileFragment(context);
  }
}

TEST(FontFileLoaderTest, AnswersOnlyForItsOwnInterfaces) {
  const std::vector<std::uint8_t> font(4, 0);
  const ComOwner<IDWriteFontFileLoader> loader = newFontBytesLoader(font);
  const ComOwner<IDWriteFontFileStream> stream = streamOver(font);
  ASSERT_TRUE(stream);
  struct Case {
    const char* name;
    IUnknown* object;
    IID iid;
    bool answers;
  };
  const Case cases[] = {
      {"loader as IUnknown", loader.get(), __uuidof(IUnknown), true},
      {"loader as itself", loader.get(), __uuidof(IDWriteFontFileLoader), true},
      {"loader as a stream", loader.get(), __uuidof(IDWriteFontFileStream), false},
      {"stream as IUnknown", stream.get(), __uuidof(IUnknown), true},
      {"stream as itself", stream.get(), __uuidof(IDWriteFontFileStream), true},
      {"stream as a loader", stream.get(), __uuidof(IDWriteFontFileLoader), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* answer = nullptr;
    EXPECT_EQ(c.object->QueryInterface(c.iid, &answer), c.answers ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(answer, c.answers ? static_cast<void*>(c.object) : nullptr);
    if (answer != nullptr) static_cast<IUnknown*>(answer)->Release();
  }
}

}  // namespace
}  // namespace vlet::fontset
