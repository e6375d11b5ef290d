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
  std::string exe(buf, static_cast<std::size_t>(n));
  auto slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

Text ProgramDir() { return ProgramPath(ProgramDirUtf8()); }

std::string NativePath(const Text& path) { return codepage::GbkToUtf8(path); }
Text ProgramPath(const std::string& native) { return codepage::Utf8ToGbk(native); }

}  // namespace rt
