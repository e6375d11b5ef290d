// HTTP on top of LoopbackServer: every request that arrives is recorded byte
// for byte and answered with the raw reply text that the handler returns.
// Connections stay open for further requests until the client closes them or
// a reply carries "Connection: close". Request bodies are read by their
// Content-Length.
//
//   LoopbackHttpServer server([](const HttpRequest& r) { return HttpReply(200, "hi"); });
//   ... request server.Url("/x") ...
//   EXPECT_EQ(server.Requests()[0].raw, "GET /x HTTP/1.1\r\n...");
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loopback_server.h"

namespace test_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string raw;     // the head and the body, as received
  std::string method;
  std::string target;  // as in the request line
  HeaderList headers;  // in order, names as sent
  std::string body;
  // The first header of that name (any case); empty when there is none.
  std::string Header(const std::string& name) const;
};

// Reads one request; nothing when the peer closed or sent no proper head.
std::optional<HttpRequest> ReadHttpRequest(Connection& connection);

// A whole reply with a Content-Length (or chunked, in pieces of `chunkSize`
// bytes) and the given further header lines.
std::string HttpReply(int status, const std::string& body, const HeaderList& headers = {});
std::string ChunkedHttpReply(int status, const std::string& body, std::size_t chunkSize,
                             const HeaderList& headers = {});

class LoopbackHttpServer {
 public:
  using Handler = std::function<std::string(const HttpRequest&)>;
  explicit LoopbackHttpServer(Handler handler, const TlsIdentity* tls = nullptr);

  int Port() const { return server_.Port(); }
  std::string Url(const std::string& path = "/") const { return server_.Url(path); }
  // Every request received so far, in order of arrival.
  std::vector<HttpRequest> Requests() const;

 private:
  void Serve(Connection& connection);

  Handler handler_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  LoopbackServer server_;  // last: it stops before the members it uses go
};

}  // namespace test_support
