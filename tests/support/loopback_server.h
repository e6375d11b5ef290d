// A TCP server on 127.0.0.1 for tests, plain or TLS. Every accepted
// connection runs the handler on a thread of its own, so many clients can be
// served at once. The destructor closes the listening socket and every open
// connection (a handler blocked in a read then sees the end) and joins all
// threads. Creating one ignores SIGPIPE in the process, as a write to a
// client that has gone must fail rather than end the test.
#pragma once
#include <openssl/ssl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A server certificate with its key, as PEM files.
struct TlsIdentity {
  std::string certificateFile;
  std::string keyFile;
};

// One accepted connection; reads are buffered, so a request head and what
// follows it can be read in pieces.
class Connection {
 public:
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Reads up to and including `delimiter`; false at the end of the stream.
  bool ReadUntil(const std::string& delimiter, std::string& out);
  // Reads exactly `size` bytes; false at the end of the stream.
  bool ReadExactly(std::size_t size, std::string& out);
  // Reads until the peer closes (or the server stops).
  void DrainUntilClosed();
  // False once the peer is gone.
  bool Write(const std::string& bytes);
  // Waits up to `ms` milliseconds; true when the peer sent data or closed.
  bool WaitReadable(int ms);
  int Fd() const { return fd_; }

 private:
  bool Fill();
  int fd_;
  SSL* ssl_;
  std::string buffered_;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(Connection&)>;
  // With `tls`, every connection begins with a TLS handshake.
  explicit LoopbackServer(Handler handler, const TlsIdentity* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string Url(const std::string& path = "/") const;

 private:
  void AcceptLoop();
  void Serve(int fd);

  Handler handler_;
  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  std::thread acceptThread_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
};

// A port of 127.0.0.1 on which nothing listens (a connection is refused).
int ClosedPort();

}  // namespace test_support
