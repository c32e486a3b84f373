// The committed test fonts (tests/fonts), and what each holds face by face: the one table of
// records that the FreeType reader and the DirectWrite reader are both held to, so that a font
// gives the same record on every host.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fontset/face_metadata.h"

namespace vlet::fontset {

// Each face's record, nothing for a face that cannot be read; nothing at all when the file
// holds no font.
using TestFaces = std::optional<std::vector<std::optional<FaceMetadata>>>;

struct TestFont {
  std::string file;
  // What FreeType, and DirectWrite on Windows, read.
  TestFaces faces;
  // Where DirectWrite under Wine reads the font otherwise: what it reads, and why.
  struct WineReading {
    TestFaces faces;
    const char* why;
  };
  std::optional<WineReading> underWine = std::nullopt;
};

// A face's record; a null name is nothing.
FaceMetadata faceRecord(const char* postScript, const char* family, std::int32_t weight,
                        std::int32_t width = 5, std::int32_t slant = 0);

// Every committed test font, with what it holds.
const std::vector<TestFont>& testFonts();

// What the host running the test reads from font.
const TestFaces& expectedFaces(const TestFont& font);

// The names of the font files in the test font folder, sorted.
std::vector<std::string> committedTestFonts();

// The bytes of the test font named file; a test failure when it cannot be read.
std::string testFontBytes(const std::string& file);

// Beside FaceMetadata's namespace, where GoogleTest looks for it.
void PrintTo(const FaceMetadata& face, std::ostream* out);

}  // namespace vlet::fontset
