#include "engine/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace engine {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool SafeFolder(const std::string& dir, bool create) {
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string ProgramDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, n);
  return path.substr(0, path.rfind('/'));
}

std::string SocketPath(bool create) {
  std::string forced = Env("ASSISTANT_ENGINE_SOCKET");
  if (!forced.empty()) return forced;
  std::string runtime = Env("XDG_RUNTIME_DIR");
  std::string dir;
  struct stat st;
  if (!runtime.empty() && lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
    dir = runtime + "/assistant-engine";
  else
    dir = "/tmp/assistant-engine-" + std::to_string(geteuid());
  if (!SafeFolder(dir, create)) return "";
  return dir + "/engine.sock";
}

}  // namespace engine
