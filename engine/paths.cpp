/*
 * Works out where the engine's socket lives, the same way for the engine and its SDK. SocketPath
 * takes the environment override if set; otherwise it picks the runtime folder or /tmp and asks
 * SocketFolder for a folder there. SocketFolder accepts the preferred folder only when SafeFolder
 * passes it. Otherwise it falls back to this user's name.XXXXXX siblings, picking the smallest
 * name so that both sides agree, and makes one with mkdtemp only when create is set.
 */
#include "engine/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr size_t kUnique = 6;  // mkdtemp's letters

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool SafeFolder(const std::string& dir, bool create) {
  // EEXIST is accepted, so a folder that already exists is then checked like any other.
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  // lstat is used, so a link to a folder fails S_ISDIR. Mode & 077 must be zero, meaning no group
  // or other permissions.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string ProgramDir() {
  char buf[4096];
  // readlink does not add a terminator, so only the returned length is used. On failure the
  // program falls back to ".".
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, n);
  return path.substr(0, path.rfind('/'));
}

std::string SocketFolder(const std::string& parent, const std::string& name, bool create) {
  std::string preferred = parent + "/" + name;
  if (SafeFolder(preferred, create)) return preferred;
  struct stat st;
  if (lstat(preferred.c_str(), &st) != 0) return "";  // not made yet: nothing to fall back from
  std::vector<std::string> ours;
  if (DIR* d = opendir(parent.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string entry = e->d_name;
      // Only entries shaped like mkdtemp's output match, such as "assistant-engine.XXXXXX" with
      // six letters after the dot, and each must also pass SafeFolder.
      if (entry.size() == name.size() + 1 + kUnique && entry.compare(0, name.size() + 1, name + ".") == 0 &&
          SafeFolder(parent + "/" + entry, false))
        ours.push_back(entry);
    }
    closedir(d);
  }
  // The lexicographically smallest match is chosen, so every caller scanning the same folder picks
  // the same one.
  if (!ours.empty()) return parent + "/" + *std::min_element(ours.begin(), ours.end());
  if (!create) return "";
  std::string made = preferred + "." + std::string(kUnique, 'X');
  if (!mkdtemp(made.data()) || !SafeFolder(made, false)) return "";
  return made;
}

std::string SocketPath(bool create) {
  std::string forced = Env("ASSISTANT_ENGINE_SOCKET");
  if (!forced.empty()) return forced;
  std::string runtime = Env("XDG_RUNTIME_DIR");
  struct stat st;
  std::string dir =
      !runtime.empty() && lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
          ? SocketFolder(runtime, "assistant-engine", create)
          : SocketFolder("/tmp", "assistant-engine-" + std::to_string(geteuid()), create);
  return dir.empty() ? "" : dir + "/engine.sock";
}

}  // namespace engine
