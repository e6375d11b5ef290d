#pragma once
// The engine program started as the assistant starts it, and a client that
// speaks its socket protocol directly (the SDK talks only to an engine of
// its own user; this one also to an engine run as another).
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "tests/support/wait.h"

extern char** environ;

namespace enginetest {

constexpr uid_t kNobody = 65534;  // the user an unprivileged engine runs as when the tests run as root

inline std::string ProgramDir() {
  const char* dir = std::getenv("ASSISTANT_PROGRAM_DIR");
  return dir ? dir : "bin";
}

class EngineProcess {
 public:
  // An empty socket leaves the engine to find its own folder. With
  // `as_nobody` under root, the engine runs as user and group 65534, from a
  // copy of the program in `copy_dir` (which that user may read).
  EngineProcess(const std::string& root, const std::string& socket, const std::string& db, const std::string& watch,
                std::vector<std::string> env = {}, bool as_nobody = false, const std::string& copy_dir = "") {
    env.push_back("ASSISTANT_ENGINE_ROOT=" + root);
    env.push_back("ASSISTANT_ENGINE_DB=" + db);
    env.push_back("ASSISTANT_ENGINE_WATCH=" + watch);
    if (!socket.empty()) env.push_back("ASSISTANT_ENGINE_SOCKET=" + socket);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = ProgramDir() + "/main.dll";
    bool drop = as_nobody && geteuid() == 0;
    if (drop) {
      std::string copy = copy_dir + "/main.dll";
      if (std::system(("cp '" + exe + "' '" + copy + "' && chmod 755 '" + copy + "'").c_str()) != 0) return;
      exe = copy;
    }
    std::string arg0 = exe, arg1 = "-startup";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    if (!drop) {
      if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
      execve(exe.c_str(), argv, envp.data());
      _exit(127);
    }
  }
  ~EngineProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  bool Started() const { return pid_ > 0; }
  // Exit status, or -1 when it did not end normally.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }
  pid_t pid() const { return pid_; }
  void Signal(int sig) const { kill(pid_, sig); }

 private:
  pid_t pid_ = -1;
};

// Polls until done() holds (or gives up after `ms` on the clock, ten seconds unless given).
inline bool Eventually(const std::function<bool()>& done, int ms = 10000) { return test::WaitUntil(done, ms, 20); }

inline int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One connection, so one result whose rows it reads.
class RawClient {
 public:
  explicit RawClient(const std::string& socket) : fd_(Connect(socket)) {}
  ~RawClient() {
    if (fd_ >= 0) close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // The reply's bytes, empty when none came.
  std::string Ask(const std::string& request) {
    std::string reply;
    if (fd_ < 0 || !engine::SendMessage(fd_, request) || !engine::ReceiveMessage(fd_, engine::kMaxReply, reply))
      reply.clear();
    return reply;
  }
  // Empty messages before the answer only say that the engine is at work.
  bool Yes(engine::Op op) {
    std::string reply = Ask(std::string(1, static_cast<char>(op)));
    while (reply.empty() && fd_ >= 0 && engine::ReceiveMessage(fd_, engine::kMaxReply, reply)) {
    }
    return reply == std::string(1, '\1');
  }
  // The number of results; -1 when there was no answer.
  int64_t Query(const std::string& text, uint32_t sort = 1) {
    std::string request(1, static_cast<char>(engine::kOpQuery));
    engine::PutU32(request, sort);
    engine::PutU32(request, 0xFFFFFFFFu);
    std::string reply = Ask(request + text);
    uint32_t count;
    if (reply.size() != 4) return -1;
    std::memcpy(&count, reply.data(), 4);
    return count;
  }
  struct Row {
    std::string path;
    uint64_t size = 0;
    bool operator==(const Row&) const = default;
    friend void PrintTo(const Row& row, std::ostream* os) { *os << row.path << " (" << row.size << " bytes)"; }
  };
  std::vector<Row> Rows(uint32_t first, uint32_t count) {
    std::string request(1, static_cast<char>(engine::kOpRows));
    engine::PutU32(request, first);
    engine::PutU32(request, count);
    std::string reply = Ask(request);
    engine::Cursor in(reply);
    std::vector<Row> out;
    Row row;
    uint8_t folder;
    uint32_t n;
    std::string_view folder_path, name;
    while (in.U64(row.size) && in.U8(folder) && in.U32(n) && in.Bytes(n, folder_path) && in.U32(n) &&
           in.Bytes(n, name)) {
      row.path = std::string(folder_path) + (folder_path == "/" ? "" : "/") + std::string(name);
      out.push_back(row);
    }
    return out;
  }
  // Every result of a query: full path and size.
  std::map<std::string, uint64_t> Find(const std::string& text) {
    std::map<std::string, uint64_t> out;
    int64_t count = Query(text);
    for (int64_t first = 0; first < count; first += engine::kMaxRows)
      for (const Row& row : Rows(static_cast<uint32_t>(first), engine::kMaxRows)) out[row.path] = row.size;
    return out;
  }

 private:
  int fd_;
};

}  // namespace enginetest
