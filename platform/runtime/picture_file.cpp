#include "picture_file.h"

#include "bounded_file.h"
#include "paths.h"

namespace rt {

Bytes ReadPictureFile(const Text& file) { return file.empty() ? Bytes{} : ReadPictureFileAt(NativePath(file)); }

Bytes ReadPictureFileAt(const std::string& nativePath) {
  return ReadBoundedFileAt(nativePath, kMaxPictureFileBytes).value_or(Bytes{});
}

}  // namespace rt
