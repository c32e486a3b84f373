// A small font tree for the targets that read the font directories: a system and a user font
// directory with a few committed test fonts, files that are not fonts, links that lead out of
// the tree and a FIFO named like a font, and beside them a folder outside both directories.
// Made once per fuzzing process and removed when it exits.
#pragma once

#include <string>

namespace vlet::fuzz {

struct FontTree {
  std::string root;
  std::string systemFonts;  // what windir points at, plus "/Fonts"
  std::string userFonts;    // what localappdata points at, plus "/Microsoft/Windows/Fonts"
};

// Makes the tree under a fresh temporary folder and points windir and localappdata at it.
// Stops the process with a message when the tree cannot be made.
const FontTree& makeFontTree();

}  // namespace vlet::fuzz
