// What MappedFile does the same way on every host.
#include "base/mapped_file.h"

#include "base/file.h"

namespace vlet {

Result<MappedFile> MappedFile::open(const std::string& path) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  return map(*file, path);
}

}  // namespace vlet
