// Which faces of a font file open, decided by our own rule over the file's bytes so that every
// host lists the same faces, however its font engine treats damage: the table directory of a
// face as a tolerant reader sees it, whether the face opens, and a repaired copy of a face for
// an engine that cannot take the damage itself.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sfnt/layout.h"

namespace vlet::fontset {

using sfnt::Bytes;

using sfnt::TableRecord;

struct FaceDirectory {
  std::uint32_t sfntVersion = 0;
  // The records that name tables inside the file, in the file's order. A record whose table
  // starts past the end of the file is left out, and so is one whose table runs past it,
  // except the metrics tables 'hmtx' and 'vmtx', which are cut at the end of the file to a
  // whole number of 4-byte entries.
  std::vector<TableRecord> tables;
  // Whether a record was left out or cut.
  bool damaged = false;
};

// The directory of the face whose offset table starts at offsetTable. Records that do not fit
// in the file are not read, except for a CFF face ('OTTO'), whose records must all fit. Nothing
// when the offset table does not fit, or no record is left. Throws only std::bad_alloc.
std::optional<FaceDirectory> readFaceDirectory(Bytes font, std::uint32_t offsetTable);

// Whether the face whose offset table starts at offsetTable opens, by the checks FreeType
// makes before it hands out a face, so that a host whose engine checks otherwise still opens
// the same faces. Its directory must be read; an empty table counts as missing.
// - TrueType (0x00010000, 0x00020000, 'true'): 'head' at least 54 bytes long, unitsPerEm from
//   16 to 16384, 'loca', and 'hhea' of at least its 36 bytes with 'hmtx', which only a face
//   tagged 'true' may go without (as a Mac bitmap font). FreeType itself would read a shorter
//   'hhea' on into whatever follows it, so such a face would open in its collection and not
//   once cut out of it.
// - CFF ('OTTO'): 'CFF2' or else 'CFF ' with a header of its version; with 'head', 54 bytes
//   there, unitsPerEm from 16 to 16384, 'hhea' (36 bytes at least) and 'hmtx'; without it (a
//   bare CFF font), 'cmap'.
// Throws only std::bad_alloc.
bool faceOpens(Bytes font, std::uint32_t offsetTable);

// Where the table directory of face index starts; nothing when the font is a collection whose
// header does not reach that face.
std::optional<std::uint32_t> offsetTableOfFace(Bytes font, std::int32_t index);

// A copy of font whose face at offsetTable shows only its directory: the same bytes, with that
// face's offset table and records written anew in place, version 0x00010000 for any TrueType
// version and the records of directory alone, as it cuts them. Fewer records fit where the old
// ones were, so the copy is exactly as long as font. directory must have been read from font
// at offsetTable. Throws only std::bad_alloc.
std::vector<std::uint8_t> repairedFont(Bytes font, std::uint32_t offsetTable,
                                       const FaceDirectory& directory);

}  // namespace vlet::fontset
