#include "paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/codepage/codepage.h"

namespace rt {

std::string ProgramDirUtf8() {
  if (const char* dir = std::getenv("ASSISTANT_PROGRAM_DIR"); dir && *dir) return dir;
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return NativeFolderOf(std::string(buf, static_cast<std::size_t>(n)));
}

Text ProgramDir() { return ProgramPath(ProgramDirUtf8()); }

std::string NativePath(const Text& path) { return codepage::GbkToUtf8(path); }
Text ProgramPath(const std::string& native) { return codepage::Utf8ToGbk(native); }

std::string NativeFolderOf(const std::string& native) {
  auto slash = native.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
}

}  // namespace rt
