// The installed fonts as the routes see them: the one place that walks the font directories,
// reads font files through the font library, and applies the list's rules (a user's face
// replaces the system's, a family whose styles clash takes styles from PostScript names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "font_records/font_library.h"
#include "http/blocking_executor.h"

namespace vlet::catalog {

// Where an installed face lives: its file, the file's own name, and the face's index in it,
// with its family name as the list gives it.
struct FaceLocation {
  std::string path;
  std::string fileName;
  std::uint32_t index = 0;
  std::string familyName;
};

// Every answer is read afresh from both font directories: nothing is cached, so a font
// installed a moment ago is in the next one. The catalog keeps no state of its own between
// calls and may be used from any number of threads at once.
class FontCatalog {
 public:
  // Reads through our own font library; files are read as jobs of readers, which the
  // server's Blocking routes run on too (a handler waiting for its files runs them itself).
  explicit FontCatalog(http::BlockingExecutor& readers);
  // Reads through library, which must outlive the catalog (a fake in tests).
  FontCatalog(const records::FontLibrary& library, http::BlockingExecutor& readers);

  // The list: one compact JSON object per installed face, the faces of a family together,
  // "[]" when there are none. Files that cannot be read or hold no font are left out silently.
  // Fails only when the walk or the reading ran out of descriptors or memory (kind
  // kOutOfResources), since the list would then miss fonts that are there.
  [[nodiscard]] Result<std::string> listJson() const;

  // The installed font file that a client's name stands for (see discovery::findFontFile):
  // a full path the list would list, else the best match by file name. Fails with
  // "cannot find font '<name>' in user or system directories".
  [[nodiscard]] Result<std::string> findFontFile(std::string_view name) const;

  // The face the list shows under postScript (compared as exact bytes). Should faces of
  // different families carry that name, the one from the file listed last wins, and within a
  // file the lowest face index. Fails with "cannot find face '<postScript>' in user or system
  // directories"; on Windows, when no readable file has it but another program holds a font
  // file open without sharing it, with "font file '<file name>' is in use by another program"
  // naming the first such file in list order.
  [[nodiscard]] Result<FaceLocation> findFace(const std::string& postScript) const;

  // The face under postScript inside the font file at path alone, a record's Path from the
  // list: only that file is read, through the font library as the list reads it, so the names
  // are the list's. path must name a file the list would list by the rule findFontFile applies
  // to a full path, else this fails with "cannot find font '<base name>' in user or system
  // directories" and reads nothing. Should faces of different families in the file carry that
  // name, the lowest face index wins. Fails as findFace does when the file has no such face
  // (also when it cannot be read or holds no font), or is held open by another program.
  // An empty path finds the face by the list's rules, as findFace does.
  [[nodiscard]] Result<FaceLocation> findFace(const std::string& postScript,
                                              std::string_view path) const;

  // The /font/details answer for the face findFace(postScript, path) finds: the face's tables
  // are read from its file as the details ask for them (see FaceTableFile), never the whole
  // file. Fails as findFace does, or as opening the file does.
  [[nodiscard]] Result<std::string> detailsJson(const std::string& postScript,
                                                std::string_view path) const;

 private:
  // The face postScript among the faces of files, read as the list reads them.
  [[nodiscard]] Result<FaceLocation> findFaceIn(const std::vector<std::string>& files,
                                                const std::string& postScript) const;

  const records::FontLibrary& library_;
  http::BlockingExecutor& readers_;
};

}  // namespace vlet::catalog
