#include "shell_exec.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

extern char** environ;

namespace sys {
namespace {

int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 0;
  // Nobody waits for the programs started here; reap them when they end.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return pid;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ShellOpen(const rt::Text& file, const rt::Text& parameters, const rt::Text& directory) {
  std::string path = codepage::GbkToUtf8(file);
  if (path.empty()) return false;
  if (IsExecutableFile(path)) {
    std::vector<std::string> args;
    if (!parameters.empty()) args.push_back(codepage::GbkToUtf8(parameters));
    if (Spawn(path, args, codepage::GbkToUtf8(directory)) != 0) return true;
    // Not a program after all (a document with the execute bit, as whole
    // Windows-formatted disks show every file): the desktop's opener takes it.
  }
  if (access(path.c_str(), F_OK) != 0) return false;
  return Spawn("xdg-open", {path}, {}) != 0;
}

bool OpenUrl(const rt::Text& url) {
  if (url.empty()) return false;
  return Spawn("xdg-open", {codepage::GbkToUtf8(url)}, {}) != 0;
}

rt::Text UserName() {
  if (passwd* pw = getpwuid(geteuid())) return codepage::Utf8ToGbk(pw->pw_name);
  return {};
}

}  // namespace sys
