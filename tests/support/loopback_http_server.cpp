#include "tests/support/loopback_http_server.h"

#include <strings.h>

#include <cstdlib>

namespace test_support {
namespace {

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Status";
  }
}

std::string Head(int status, const HeaderList& headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  return head;
}

bool ClosesConnection(const std::string& reply) {
  const std::string head = reply.substr(0, reply.find("\r\n\r\n"));
  for (std::size_t i = 0; i + 17 <= head.size(); ++i) {
    if (strncasecmp(head.c_str() + i, "Connection: close", 17) == 0) return true;
  }
  return false;
}

}  // namespace

std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : headers) {
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  }
  return {};
}

std::optional<HttpRequest> ReadHttpRequest(Connection& connection) {
  HttpRequest r;
  if (!connection.ReadUntil("\r\n\r\n", r.raw)) return std::nullopt;
  const std::size_t lineEnd = r.raw.find("\r\n");
  const std::string line = r.raw.substr(0, lineEnd);
  const std::size_t s1 = line.find(' ');
  const std::size_t s2 = line.rfind(' ');
  if (s1 == std::string::npos || s2 == s1) return std::nullopt;
  r.method = line.substr(0, s1);
  r.target = line.substr(s1 + 1, s2 - s1 - 1);
  for (std::size_t pos = lineEnd + 2; pos < r.raw.size() - 2;) {
    const std::size_t end = r.raw.find("\r\n", pos);
    const std::string header = r.raw.substr(pos, end - pos);
    const std::size_t colon = header.find(':');
    if (colon != std::string::npos) {
      const std::size_t value = header.find_first_not_of(' ', colon + 1);
      r.headers.emplace_back(header.substr(0, colon), value == std::string::npos ? "" : header.substr(value));
    }
    pos = end + 2;
  }
  if (const std::string length = r.Header("Content-Length"); !length.empty()) {
    if (!connection.ReadExactly(std::strtoul(length.c_str(), nullptr, 10), r.body)) return std::nullopt;
    r.raw += r.body;
  }
  return r;
}

std::string HttpReply(int status, const std::string& body, const HeaderList& headers) {
  return Head(status, headers) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ChunkedHttpReply(int status, const std::string& body, std::size_t chunkSize,
                             const HeaderList& headers) {
  static const char hex[] = "0123456789abcdef";
  std::string reply = Head(status, headers) + "Transfer-Encoding: chunked\r\n\r\n";
  for (std::size_t pos = 0; pos < body.size(); pos += chunkSize) {
    const std::size_t n = std::min(chunkSize, body.size() - pos);
    std::string size;
    for (std::size_t v = n; v; v >>= 4) size.insert(size.begin(), hex[v & 15]);
    reply += size + "\r\n" + body.substr(pos, n) + "\r\n";
  }
  return reply + "0\r\n\r\n";
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const TlsIdentity* tls)
    : handler_(std::move(handler)), server_([this](Connection& c) { Serve(c); }, tls) {}

std::vector<HttpRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::Serve(Connection& connection) {
  while (auto request = ReadHttpRequest(connection)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    const std::string reply = handler_(*request);
    if (!connection.Write(reply) || ClosesConnection(reply)) return;
  }
}

}  // namespace test_support
