// Decodes a face's names and classes from its 'name', 'CFF ', OS/2 and head tables.
#include "fontset/face_metadata.h"

#include "fontset/cff_name.h"
#include "fontset/name_table.h"
#include "fontset/style_classes.h"

namespace vlet::fontset {
namespace {

std::optional<std::string> postScriptName(const TableLoader& loadTable, Bytes names) {
  if (auto name = findName(names, kPostScriptNameId)) return name;
  // Without a name record, a CFF-based font still names itself in its CFF table.
  return cffFontName(loadTable(sfntTag("CFF ")));
}

std::optional<std::string> familyName(Bytes names) {
  if (auto name = findName(names, kTypographicFamilyNameId)) return name;
  return findName(names, kFamilyNameId);
}

}  // namespace

FaceMetadata readFaceMetadata(const TableLoader& loadTable) {
  const std::vector<std::uint8_t> names = loadTable(sfntTag("name"));
  const std::vector<std::uint8_t> os2 = loadTable(sfntTag("OS/2"));
  const std::vector<std::uint8_t> head = loadTable(sfntTag("head"));
  const StyleTables styles{os2, head};
  return {postScriptName(loadTable, names), familyName(names), weightClass(styles),
          widthClass(styles), slantClass(styles)};
}

}  // namespace vlet::fontset
