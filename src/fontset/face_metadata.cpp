// Reads a face's names and classes from its 'name', 'CFF ', OS/2 and head tables, each table
// loaded once per face.
#include "fontset/face_metadata.h"

#include <vector>

#include "fontset/cff_name.h"
#include "fontset/name_table.h"
#include "fontset/style_classes.h"

// After ft2build.h, which freetype_handles.h includes.
#include FT_TRUETYPE_TAGS_H

namespace vlet::fontset {
namespace {

std::optional<std::string> postScriptName(FT_Face face, Bytes names) {
  if (auto name = findName(names, kPostScriptNameId)) return name;
  // Without a name record, a CFF-based font still names itself in its CFF table.
  return cffFontName(loadTable(face, TTAG_CFF));
}

std::optional<std::string> familyName(Bytes names) {
  if (auto name = findName(names, kTypographicFamilyNameId)) return name;
  return findName(names, kFamilyNameId);
}

}  // namespace

FaceMetadata readFaceMetadata(FT_Face face) {
  const std::vector<std::uint8_t> names = loadTable(face, TTAG_name);
  const std::vector<std::uint8_t> os2 = loadTable(face, TTAG_OS2);
  const std::vector<std::uint8_t> head = loadTable(face, TTAG_head);
  const StyleTables styles{os2, head};
  return {postScriptName(face, names), familyName(names), weightClass(styles), widthClass(styles),
          slantClass(styles)};
}

}  // namespace vlet::fontset
