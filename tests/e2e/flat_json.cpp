#include "flat_json.h"

#include <cctype>

namespace vlet::e2e {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool atEnd() const { return pos_ == text_.size(); }

  // A string token, raw (quotes included); escapes are checked for form only.
  std::optional<std::string> string() {
    std::size_t start = pos_;
    if (!take('"')) return std::nullopt;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        ++pos_;
        if (pos_ >= text_.size()) return std::nullopt;
        if (text_[pos_] == 'u') {
          for (int i = 0; i < 4; ++i)
            if (++pos_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[pos_])))
              return std::nullopt;
        } else if (std::string_view("\"\\/bfnrt").find(text_[pos_]) == std::string_view::npos) {
          return std::nullopt;
        }
      }
      ++pos_;
    }
    if (!take('"')) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::optional<std::string> integer() {
    std::size_t start = pos_;
    take('-');
    std::size_t digits = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ == digits) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::optional<FlatObject> object() {
    FlatObject object;
    if (!take('{')) return std::nullopt;
    if (take('}')) return object;
    do {
      auto key = string();
      if (!key || !take(':')) return std::nullopt;
      auto value = pos_ < text_.size() && text_[pos_] == '"' ? string() : integer();
      if (!value) return std::nullopt;
      object.emplace_back(key->substr(1, key->size() - 2), *value);
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return object;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<FlatObject>> parseFlatArray(std::string_view json) {
  Reader reader(json);
  std::vector<FlatObject> objects;
  if (!reader.take('[')) return std::nullopt;
  if (!reader.take(']')) {
    do {
      auto object = reader.object();
      if (!object) return std::nullopt;
      objects.push_back(std::move(*object));
    } while (reader.take(','));
    if (!reader.take(']')) return std::nullopt;
  }
  if (!reader.atEnd()) return std::nullopt;
  return objects;
}

}  // namespace vlet::e2e
