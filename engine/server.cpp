#include "engine/server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/protocol.h"

namespace engine {
namespace {

constexpr int kMaxConnections = 64;
std::atomic<int> g_connections{0};

std::string Reply(bool ok) { return std::string(1, ok ? 1 : 0); }

void ServeConnection(Engine& engine, int fd, const std::string& socket_path) {
  Results results;
  std::string request;
  while (ReceiveMessage(fd, kMaxRequest, request)) {
    Cursor in(request);
    uint8_t op;
    if (!in.U8(op)) break;
    std::string reply;
    if (op == kOpQuery) {
      uint32_t sort, max;
      if (!in.U32(sort) || !in.U32(max)) break;
      results = engine.Query(in.Rest(), sort, max);
      PutU32(reply, static_cast<uint32_t>(results.ids.size()));
    } else if (op == kOpRows) {
      uint32_t first, count;
      if (!in.U32(first) || !in.U32(count) || !in.Done() || count > kMaxRows) break;
      reply = engine.Rows(results, first, count);
    } else if (op == kOpSave && in.Done()) {
      reply = Reply(engine.Save());
    } else if (op == kOpRebuild && in.Done()) {
      reply = Reply(engine.Rebuild());
    } else if (op == kOpLoaded && in.Done()) {
      reply = Reply(engine.Ready());
    } else if (op == kOpExit && in.Done()) {
      SendMessage(fd, Reply(true));
      unlink(socket_path.c_str());
      _exit(0);
    } else {
      break;  // not a request of ours: the connection ends
    }
    if (!SendMessage(fd, reply)) break;
  }
  close(fd);
}

}  // namespace

ListenResult Listen(const std::string& socket_path, int& listen_fd) {
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (socket_path.empty() || socket_path.size() >= sizeof addr.sun_path) return ListenResult::kFailed;
  // Held until the process ends; never closed.
  int lock = open((socket_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return ListenResult::kFailed;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return ListenResult::kBusy;
  }
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size());
  unlink(socket_path.c_str());  // left by an engine that did not end cleanly
  listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  mode_t old = umask(0177);
  bool ok = listen_fd >= 0 && bind(listen_fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  ok = ok && chmod(socket_path.c_str(), 0600) == 0 && listen(listen_fd, 16) == 0;
  return ok ? ListenResult::kOk : ListenResult::kFailed;
}

void Serve(Engine& engine, int listen_fd, const std::string& socket_path) {
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (!PeerAllowed(fd) || g_connections.load() >= kMaxConnections) {
      close(fd);
      continue;
    }
    ++g_connections;
    std::thread([&engine, fd, socket_path] {
      ServeConnection(engine, fd, socket_path);
      --g_connections;
    }).detach();
  }
}

}  // namespace engine
