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
#include "fontset/collection_member.h"
#include "http/content_sniffing.h"
#include "http/query_string.h"
#include "service/content_disposition.h"
#include "service/response_forms.h"
#include "sfnt/layout.h"

namespace vlet {
namespace {

using catalog::FaceLocation;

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

void getFontFace(const catalog::FontCatalog& fonts, http::Response& response,
                 const http::Request& request) {
  const http::Query query = http::Query::parse(request.rawQuery);
  std::string postScript = query.get("ps");
  if (postScript.empty()) return writeError(response, "face name can not be empty");

  auto face = fonts.findFace(postScript, query.get("fn"));
  if (!face) return writeError(response, face.error().text);

  auto file = File::openReadOnly(face->path);
  if (!file) return writeError(response, file.error().text);
  // A short file is seen with zeros after its end, and a failed read leaves the zeros.
  std::array<std::byte, http::kSniffLength> head{};
  std::ignore = file->read(head);

  const sfnt::Bytes start(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  if (sfnt::isCollection(start)) return sendMember(response, std::move(*file), *face, postScript);
  // A single font file goes out as the file route sends it, under its own name.
  writeFileDownload(response, std::move(*file), face->path, face->fileName, head);
}

}  // namespace vlet
