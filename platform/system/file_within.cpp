#include "file_within.h"

#include <fcntl.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/runtime/bounded_file.h"
#include "platform/runtime/paths.h"

namespace sys {

namespace {

std::optional<std::string> Resolved(const rt::Text& path) {
  char buf[PATH_MAX];
  if (path.empty() || !realpath(rt::NativePath(path).c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

}  // namespace

std::optional<rt::Bytes> ReadFileWithin(const rt::Text& folder, const rt::Text& path, std::size_t maxBytes) {
  auto root = Resolved(folder);
  auto file = Resolved(path);
  if (!root || !file) return std::nullopt;
  if (root->back() != '/') *root += '/';
  if (file->compare(0, root->size(), *root) != 0) return std::nullopt;
  // The resolved name holds no link any more: one that appears now is refused.
  return rt::ReadBoundedFileAt(*file, maxBytes, O_NOFOLLOW);
}

}  // namespace sys
