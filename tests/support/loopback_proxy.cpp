#include "tests/support/loopback_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace test_support {
namespace {

int ConnectToLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Copies bytes both ways until either side closes.
void Relay(int a, int b) {
  char chunk[16384];
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      const ssize_t n = recv(fds[i].fd, chunk, sizeof chunk, 0);
      if (n <= 0 || send(fds[1 - i].fd, chunk, n, MSG_NOSIGNAL) != n) return;
    }
  }
}

}  // namespace

LoopbackProxy::LoopbackProxy(LoopbackHttpServer::Handler answer)
    : answer_(std::move(answer)), server_([this](Connection& c) { Serve(c); }) {}

std::vector<HttpRequest> LoopbackProxy::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackProxy::Serve(Connection& client) {
  while (auto request = ReadHttpRequest(client)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    if (request->method != "CONNECT") {
      if (!client.Write(answer_(*request))) return;
      continue;
    }
    const std::string prefix = "127.0.0.1:";
    const int upstream = request->target.rfind(prefix, 0) == 0
                             ? ConnectToLoopback(std::atoi(request->target.c_str() + prefix.size()))
                             : -1;
    if (upstream < 0) {
      client.Write(HttpReply(403, "", {{"Connection", "close"}}));
      return;
    }
    if (client.Write("HTTP/1.1 200 Connection established\r\n\r\n")) Relay(client.Fd(), upstream);
    close(upstream);
    return;
  }
}

}  // namespace test_support
