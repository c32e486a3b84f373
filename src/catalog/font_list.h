// The list's rules, inside the catalog: reading the listed font files into one family table,
// the face a PostScript name stands for, the per-family style fallback, and the JSON array.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "font_records/font_library.h"
#include "font_records/font_record.h"
#include "http/blocking_executor.h"

namespace vlet::catalog {

// Reads each file through library as a job of readers into the table, with the result of reading
// them in list order; a file that cannot be read contributes what it filed before failing, and
// never stops the files after it. Fails only when the process ran out of descriptors or memory
// while opening a file (kind kOutOfResources, the first such error in list order): the table would
// then miss fonts that are there. When filesInUse is given, it receives, in list order, the paths
// of the files left out because another program holds them open without sharing them (Windows).
[[nodiscard]] Result<void> readFontFiles(const records::FontLibrary& library,
                                         http::BlockingExecutor& readers,
                                         const std::vector<std::string>& paths,
                                         records::FontFamilyTable& table,
                                         std::vector<std::string>* filesInUse = nullptr);

// The record of the face whose PostScript name is postScript in table, read from the files of
// paths by readFontFiles; null when there is none. Faces of different families may carry the
// same PostScript name: then the face from the file latest in paths wins (the user directory's
// files come after the system directory's), as it does among faces of one family, and within
// one file the lowest face index. The pointer refers into the table.
const records::FontRecord* findFaceRecord(const records::FontFamilyTable& table,
                                          std::string_view postScript,
                                          const std::vector<std::string>& paths);

// Decides each family's styles and returns its records, the faces of each family together.
// When two faces of a family share a style, every face of that family takes its fallback
// style instead. The pointers refer into the table.
std::vector<const records::FontInfo*> resolveStyles(records::FontFamilyTable& table);

// The compact JSON array of the records, "[]" when there are none.
std::string encodeFontList(const std::vector<const records::FontInfo*>& records);

}  // namespace vlet::catalog
