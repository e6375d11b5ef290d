#include "engine/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <thread>

#include "engine/protocol.h"

namespace engine {
namespace {

// Connections kept open at once: an idle one costs a sleeping thread, and
// past this many the acceptor closes the one idle the longest.
constexpr size_t kMaxConnections = 512;
constexpr int kBacklog = 128;   // connections waiting to be taken (a crowd arriving at once)
constexpr int kReceiveMs = 2000;  // the rest of a request, once its first byte came
constexpr int kSendMs = 5000;     // a reply the peer does not read
constexpr int kListenTries = 5;   // lock files that another engine removed as we opened them

// Removed on a clean end; kept as plain arrays for the signal handler.
char g_socket_file[sizeof(sockaddr_un::sun_path)];
char g_lock_file[sizeof(sockaddr_un::sun_path) + 8];

void RemoveFiles() {
  unlink(g_socket_file);
  unlink(g_lock_file);
}

void OnEndSignal(int) {
  RemoveFiles();
  _exit(0);
}

// The open connections; the acceptor makes room by closing the one that
// has waited longest for its next request. It does not wait for that one's
// thread to end (on a busy machine, one wake-up after another would hold
// every newcomer back): only when every connection is at work, or too many
// are still ending, does it wait.
class Connections {
 public:
  void MakeRoom() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      size_t closing = 0;
      Slot* oldest = nullptr;
      for (Slot& s : slots_) {
        closing += s.closing;
        if (s.idle && !s.closing && (!oldest || s.since < oldest->since)) oldest = &s;
      }
      if (slots_.size() - closing < kMaxConnections && closing < kMaxConnections) return;
      if (oldest && slots_.size() - closing >= kMaxConnections) {
        oldest->closing = true;
        shutdown(oldest->fd, SHUT_RDWR);  // its thread wakes and ends
        continue;
      }
      freed_.wait_for(lock, std::chrono::milliseconds(kReceiveMs));
    }
  }

  void Add(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back({fd, true, false, std::chrono::steady_clock::now()});
  }

  void SetIdle(int fd, bool idle) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& s : slots_)
      if (s.fd == fd) s.idle = idle, s.since = std::chrono::steady_clock::now();
    if (idle) freed_.notify_all();
  }

  // Closes under the lock, so that the acceptor never shuts a number down
  // after it went to a new connection.
  void Remove(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.remove_if([&](const Slot& s) { return s.fd == fd; });
    close(fd);
    freed_.notify_all();
  }

 private:
  struct Slot {
    int fd;
    bool idle;
    bool closing;
    std::chrono::steady_clock::time_point since;
  };
  std::mutex mutex_;
  std::condition_variable freed_;
  std::list<Slot> slots_;
};

Connections g_connections;

std::string Reply(bool ok) { return std::string(1, ok ? 1 : 0); }

// Whether the asker has closed its end: a request left behind by one that
// gave up waiting (its connection queued while the engine did not run) is
// not worth any work.
bool AskerGone(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

// Runs a long job, telling the asker every so often that it is still at
// work, so that a silent engine can be told from a busy one.
std::string WhileAlive(int fd, const std::function<bool()>& job) {
  std::future<bool> done = std::async(std::launch::async, job);
  bool listening = true;
  while (done.wait_for(std::chrono::milliseconds(kAliveMs)) != std::future_status::ready)
    if (listening) listening = SendMessage(fd, {});
  return Reply(done.get());
}

void ServeConnection(Engine& engine, int fd) {
  Results results;
  std::string request;
  while (WaitReadable(fd, -1)) {
    g_connections.SetIdle(fd, false);
    if (!ReceiveMessage(fd, kMaxRequest, request, kReceiveMs) || AskerGone(fd)) break;
    Cursor in(request);
    uint8_t op;
    if (!in.U8(op)) break;
    std::string reply;
    if (op == kOpQuery) {
      uint32_t sort, max;
      if (!in.U32(sort) || !in.U32(max)) break;
      engine.Query(in.Rest(), sort, max, results);
      PutU32(reply, static_cast<uint32_t>(results.ids.size()));
    } else if (op == kOpRows) {
      uint32_t first, count;
      if (!in.U32(first) || !in.U32(count) || !in.Done() || count > kMaxRows) break;
      reply = engine.Rows(results, first, count);
    } else if (op == kOpSave && in.Done()) {
      reply = WhileAlive(fd, [&engine] { return engine.Save(); });
    } else if (op == kOpRebuild && in.Done()) {
      reply = WhileAlive(fd, [&engine] { return engine.Rebuild(); });
    } else if (op == kOpLoaded && in.Done()) {
      reply = Reply(engine.Ready());
    } else if (op == kOpExit && in.Done()) {
      SendMessage(fd, Reply(true));
      RemoveFiles();
      _exit(0);
    } else {
      break;  // not a request of ours: the connection ends
    }
    if (!SendMessage(fd, reply)) break;
    g_connections.SetIdle(fd, true);
  }
  g_connections.Remove(fd);
}

}  // namespace

ListenResult Listen(const std::string& socket_path, int& listen_fd) {
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (socket_path.empty() || socket_path.size() >= sizeof addr.sun_path) return ListenResult::kFailed;
  std::string lock_path = socket_path + ".lock";
  // Held until the process ends; never closed. A lock file that an ending
  // engine removed after we opened it locks nothing: open it again.
  int lock = -1;
  for (int tries = 0; lock < 0 && tries < kListenTries; ++tries) {
    lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return ListenResult::kFailed;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
      close(lock);
      return ListenResult::kBusy;
    }
    struct stat held, named;
    if (fstat(lock, &held) != 0 || stat(lock_path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      close(lock);
      lock = -1;
    }
  }
  if (lock < 0) return ListenResult::kFailed;
  std::memcpy(g_socket_file, socket_path.c_str(), socket_path.size() + 1);
  std::memcpy(g_lock_file, lock_path.c_str(), lock_path.size() + 1);
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size());
  unlink(socket_path.c_str());  // left by an engine that did not end cleanly
  listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  mode_t old = umask(0177);
  bool ok = listen_fd >= 0 && bind(listen_fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  ok = ok && chmod(socket_path.c_str(), 0600) == 0 && listen(listen_fd, kBacklog) == 0;
  return ok ? ListenResult::kOk : ListenResult::kFailed;
}

void Serve(Engine& engine, int listen_fd) {
  // Room for every connection kept and the engine's own files.
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kMaxConnections * 2) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, kMaxConnections * 2);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  struct sigaction end = {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &end, nullptr);
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (!PeerAllowed(fd)) {
      close(fd);
      continue;
    }
    struct timeval send_limit = {kSendMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    g_connections.MakeRoom();
    g_connections.Add(fd);
    std::thread([&engine, fd] { ServeConnection(engine, fd); }).detach();
  }
}

}  // namespace engine
