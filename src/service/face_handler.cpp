#include "service/face_handler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/mapped_file.h"
#include "discovery/font_files.h"
#include "fontset/collection_header.h"
#include "fontset/collection_member.h"
#include "http/content_sniffing.h"
#include "http/query_string.h"
#include "service/content_disposition.h"
#include "service/font_list.h"
#include "service/response_forms.h"

namespace vlet {
namespace {

// Where an installed face lives.
struct FaceLocation {
  std::string path;
  std::string fileName;
  std::uint32_t index = 0;
};

// The name of the file at path, after its last separator.
std::string fileNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The face the font list would show under postScript, read afresh from both font directories
// by the list's own rules, so that a user's face replaces the system's as it does there. When
// no file has the face but another program holds a font file open without sharing it, the
// face may well be in that file, so the answer names the file rather than deny the face.
Result<FaceLocation> findInstalledFace(const std::string& postScript) {
  auto files = discovery::listFontFiles();
  if (!files) return propagate(files);
  records::FontFamilyTable table;
  std::vector<std::string> inUse;
  if (auto read = readFontFiles(*files, table, ReadingPool::shared(), &inUse); !read)
    return propagate(read);
  const records::FontRecord* record = findFace(table, postScript, *files);
  if (record == nullptr && !inUse.empty())
    return fail("font file '" + fileNameOf(inUse.front()) + "' is in use by another program");
  if (record == nullptr)
    return fail("cannot find face '" + postScript + "' in user or system directories");
  return FaceLocation{record->Path, record->FileName, record->FaceIndex};
}

// The cut of one member of the collection open as file. The collection is mapped while the
// cut sums its tables, and let go before the font is sent.
Result<fontset::MemberCut> cutMember(const File& file, const FaceLocation& face) {
  auto mapped = MappedFile::map(file, face.path);
  if (!mapped) return propagate(mapped);
  Result<fontset::MemberCut> cut = fail("");
  bool whole = mapped->guardedRead([&] {
    const auto bytes = mapped->bytes();
    try {
      cut = fontset::cutCollectionMember(
          {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, face.index);
    } catch (const std::bad_alloc&) {
      cut = fail("out of memory", ErrorKind::kOutOfResources);
    }
  });
  if (!whole) return fail("read " + face.path + ": the file changed while it was read");
  if (!cut) {
    return fail("extract face " + std::to_string(face.index) + " of " + face.path + ": " +
                cut.error().text);
  }
  return cut;
}

// The cut's pieces as parts of a body streamed from the collection.
std::vector<http::BodyPart> bodyPartsOf(const fontset::MemberCut& cut) {
  std::vector<http::BodyPart> parts;
  parts.reserve(cut.pieces.size());
  for (const fontset::CutPiece& piece : cut.pieces)
    parts.push_back({piece.offset, piece.length, piece.fromCollection});
  return parts;
}

// The member is streamed from the collection as the file route streams a file: the answer
// holds the cut's table directory and where its tables lie, never the tables themselves.
void sendMember(http::Response& response, File file, const FaceLocation& face,
                const std::string& postScript) {
  auto member = cutMember(file, face);
  if (!member) return writeError(response, member.error().text);
  const bool cff = member->outlines == fontset::Outlines::kCff;

  addCommonHeaders(response);
  response.set("Content-Disposition", attachmentDisposition(postScript + (cff ? ".otf" : ".ttf")));
  response.set("Content-Type", cff ? "font/otf" : "font/ttf");
  response.set("Content-Length", std::to_string(member->size));
  response.file =
      http::FileBody{std::move(file), member->size, std::move(member->own), bodyPartsOf(*member)};
}

}  // namespace

void getFontFace(http::Response& response, const http::Request& request) {
  std::string postScript = http::Query::parse(request.rawQuery).get("ps");
  if (postScript.empty()) return writeError(response, "face name can not be empty");

  auto face = findInstalledFace(postScript);
  if (!face) return writeError(response, face.error().text);

  auto file = File::openReadOnly(face->path);
  if (!file) return writeError(response, file.error().text);
  // A short file is seen with zeros after its end, and a failed read leaves the zeros.
  std::array<std::byte, http::kSniffLength> head{};
  std::ignore = file->read(head);

  const fontset::Bytes start(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  if (fontset::isCollection(start))
    return sendMember(response, std::move(*file), *face, postScript);
  // A single font file goes out as the file route sends it, under its own name.
  writeFileDownload(response, std::move(*file), face->path, face->fileName, head);
}

}  // namespace vlet
