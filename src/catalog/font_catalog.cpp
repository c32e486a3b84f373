#include "catalog/font_catalog.h"

#include <new>
#include <vector>

#include "catalog/face_table_file.h"
#include "catalog/font_list.h"
#include "discovery/font_files.h"
#include "discovery/font_lookup.h"
#include "face_details/face_details.h"
#include "font_records/vletfont_library.h"

namespace vlet::catalog {
namespace {

// The name of the file at path, after its last separator.
std::string fileNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

FontCatalog::FontCatalog(http::BlockingExecutor& readers)
    : FontCatalog(records::vletfontLibrary(), readers) {}

FontCatalog::FontCatalog(const records::FontLibrary& library, http::BlockingExecutor& readers)
    : library_(library), readers_(readers) {}

Result<std::string> FontCatalog::listJson() const {
  auto files = discovery::listFontFiles();
  if (!files) return propagate(files);
  records::FontFamilyTable table;
  if (auto read = readFontFiles(library_, readers_, *files, table); !read) return propagate(read);
  return encodeFontList(resolveStyles(table));
}

Result<std::string> FontCatalog::findFontFile(std::string_view name) const {
  return discovery::findFontFile(name);
}

// Read by the list's own rules, so that a user's face replaces the system's as it does there.
Result<FaceLocation> FontCatalog::findFace(const std::string& postScript) const {
  auto files = discovery::listFontFiles();
  if (!files) return propagate(files);
  return findFaceIn(*files, postScript);
}

// The one file is read as a list of one, so that it is read, left out and starved of
// resources exactly as the list's files are.
Result<FaceLocation> FontCatalog::findFace(const std::string& postScript,
                                           std::string_view path) const {
  if (path.empty()) return findFace(postScript);
  auto file = discovery::findListedFontFile(path);
  if (!file) return propagate(file);
  return findFaceIn({*file}, postScript);
}

// When no file has the face but another program holds a font file open without sharing it,
// the face may well be in that file, so the answer names the file rather than deny the face.
Result<FaceLocation> FontCatalog::findFaceIn(const std::vector<std::string>& files,
                                             const std::string& postScript) const {
  records::FontFamilyTable table;
  std::vector<std::string> inUse;
  if (auto read = readFontFiles(library_, readers_, files, table, &inUse); !read)
    return propagate(read);
  const records::FontRecord* record = findFaceRecord(table, postScript, files);
  if (record == nullptr && !inUse.empty())
    return fail("font file '" + fileNameOf(inUse.front()) + "' is in use by another program");
  if (record == nullptr)
    return fail("cannot find face '" + postScript + "' in user or system directories");
  return FaceLocation{record->Path, record->FileName, record->FaceIndex, record->FamilyName};
}

Result<std::string> FontCatalog::detailsJson(const std::string& postScript,
                                             std::string_view path) const {
  auto face = findFace(postScript, path);
  if (!face) return propagate(face);
  auto tables = FaceTableFile::open(face->path, face->index);
  if (!tables) return propagate(tables);
  try {
    return details::detailsJson({postScript, face->familyName, face->path, face->index}, *tables);
  } catch (const std::bad_alloc&) {
    return fail(
        "describe face " + std::to_string(face->index) + " of " + face->path + ": out of memory",
        ErrorKind::kOutOfResources);
  }
}

}  // namespace vlet::catalog
