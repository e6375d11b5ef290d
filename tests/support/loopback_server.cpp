#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace test_support {
namespace {

int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

bool Connection::Fill() {
  char chunk[16384];
  const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : static_cast<int>(recv(fd_, chunk, sizeof chunk, 0));
  if (n <= 0) return false;
  buffered_.append(chunk, n);
  return true;
}

bool Connection::ReadUntil(const std::string& delimiter, std::string& out) {
  std::size_t found;
  while ((found = buffered_.find(delimiter)) == std::string::npos) {
    if (!Fill()) return false;
  }
  out = buffered_.substr(0, found + delimiter.size());
  buffered_.erase(0, found + delimiter.size());
  return true;
}

bool Connection::ReadExactly(std::size_t size, std::string& out) {
  while (buffered_.size() < size) {
    if (!Fill()) return false;
  }
  out = buffered_.substr(0, size);
  buffered_.erase(0, size);
  return true;
}

void Connection::DrainUntilClosed() {
  while (Fill()) buffered_.clear();
}

bool Connection::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = ssl_ ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                       : static_cast<int>(send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool Connection::WaitReadable(int ms) {
  if (!buffered_.empty() || (ssl_ && SSL_pending(ssl_) > 0)) return true;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, ms) != 0;
}

LoopbackServer::LoopbackServer(Handler handler, const TlsIdentity* tls) : handler_(std::move(handler)) {
  // A TLS write to a client that has gone would otherwise end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  if (tls) {
    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, tls->certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("cannot load the test server's certificate");
  }
  listenFd_ = ListenOnLoopback(port_);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    shutdown(listenFd_, SHUT_RDWR);
    for (int fd : open_) shutdown(fd, SHUT_RDWR);
  }
  acceptThread_.join();
  for (auto& t : threads_) t.join();
  close(listenFd_);
  if (tls_) SSL_CTX_free(tls_);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::AcceptLoop() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (fd >= 0) close(fd);
      return;
    }
    if (fd < 0) continue;
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackServer::Serve(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ssl = nullptr;
    }
  }
  if (!tls_ || ssl) {
    Connection connection(fd, ssl);
    handler_(connection);
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  std::lock_guard lock(mutex_);
  shutdown(fd, SHUT_RDWR);
  close(fd);
  open_.erase(std::find(open_.begin(), open_.end(), fd));
}

int ClosedPort() {
  int port = 0;
  close(ListenOnLoopback(port));
  return port;
}

}  // namespace test_support
