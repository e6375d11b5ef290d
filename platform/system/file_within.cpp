#include "file_within.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// The resolved path when it lies inside the resolved folder.
std::optional<std::string> ResolvedWithin(const rt::Text& folder, const rt::Text& path) {
  auto root = Resolved(folder);
  auto file = Resolved(path);
  if (!root || !file) return std::nullopt;
  if (root->back() != '/') *root += '/';
  if (file->compare(0, root->size(), *root) != 0) return std::nullopt;
  return file;
}

}  // namespace

std::optional<rt::Bytes> ReadFileWithin(const rt::Text& folder, const rt::Text& path, std::size_t maxBytes) {
  auto file = ResolvedWithin(folder, path);
  if (!file) return std::nullopt;
  // The resolved name holds no link any more: one that appears now is refused.
  return rt::ReadBoundedFileAt(*file, maxBytes, O_NOFOLLOW);
}

std::optional<std::uint64_t> FileSizeWithin(const rt::Text& folder, const rt::Text& path) {
  auto file = ResolvedWithin(folder, path);
  struct stat st;
  if (!file || lstat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace sys
