// An HTTP proxy on 127.0.0.1 for tests. It records every request it receives.
// A CONNECT to a port of 127.0.0.1 is tunnelled there (so TLS runs end to
// end with the real server); a CONNECT anywhere else is refused with 403.
// Any other request is answered by the handler, as if the proxy had fetched it.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/loopback_http_server.h"

namespace test_support {

class LoopbackProxy {
 public:
  explicit LoopbackProxy(LoopbackHttpServer::Handler answer);

  int Port() const { return server_.Port(); }
  // "127.0.0.1:<port>", the form a proxy setting takes.
  std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
  std::vector<HttpRequest> Requests() const;

 private:
  void Serve(Connection& client);

  LoopbackHttpServer::Handler answer_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  LoopbackServer server_;
};

}  // namespace test_support
