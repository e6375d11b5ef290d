#include "tests/support/page_inspector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/support/loopback_server.h"

namespace test_support {

namespace {

// A socket connected to 127.0.0.1:port whose reads give up after 10 s; -1
// when nothing listens.
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

std::string Json(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject Parse(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The web socket path of the first page whose address contains `text`.
std::string PagePath(int port, const std::string& text) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  Connection c(fd, nullptr);
  std::string head, body;
  c.Write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  if (c.ReadUntil("\r\n\r\n", head)) {
    const QString headers = QString::fromStdString(head).toLower();
    const qsizetype at = headers.indexOf("content-length:");
    if (at >= 0) c.ReadExactly(headers.mid(at + 15).section('\r', 0, 0).trimmed().toULongLong(), body);
  }
  close(fd);
  for (const QJsonValue& page : QJsonDocument::fromJson(QByteArray::fromStdString(body)).array()) {
    const QJsonObject o = page.toObject();
    if (o.value("type").toString() == "page" && o.value("url").toString().contains(QString::fromStdString(text)))
      return QUrl(o.value("webSocketDebuggerUrl").toString()).path().toStdString();
  }
  return {};
}

// One masked text frame, as a client sends it.
std::string Frame(const std::string& text) {
  std::string frame(1, static_cast<char>(0x81));
  const std::uint64_t n = text.size();
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int i = 7; i >= 0; --i) frame += static_cast<char>(n >> (8 * i));
  }
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  frame.append(mask, 4);
  for (std::uint64_t i = 0; i < n; ++i) frame += static_cast<char>(text[i] ^ mask[i % 4]);
  return frame;
}

std::uint64_t BigEndian(const std::string& bytes) {
  std::uint64_t n = 0;
  for (char c : bytes) n = n << 8 | static_cast<unsigned char>(c);
  return n;
}

// The next whole text message from the server; false once it closed or went quiet.
bool ReadMessage(Connection& c, std::string& message) {
  message.clear();
  for (;;) {
    std::string head, extended, payload;
    if (!c.ReadExactly(2, head)) return false;
    const int opcode = head[0] & 0x0F;
    std::uint64_t n = head[1] & 0x7F;
    if (n == 126 || n == 127) {
      if (!c.ReadExactly(n == 126 ? 2 : 8, extended)) return false;
      n = BigEndian(extended);
    }
    if (!c.ReadExactly(n, payload)) return false;
    if (opcode == 0x8) return false;
    if (opcode == 0x1 || opcode == 0x0) {
      message += payload;
      if (head[0] & 0x80) return true;
    }
  }
}

}  // namespace

PageInspector::PageInspector(int port, const std::string& addressText, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::string path;
  while ((path = PagePath(port, addressText)).empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (path.empty() || (fd_ = Connect(port)) < 0) return;
  auto c = std::make_unique<Connection>(fd_, nullptr);
  std::string head;
  c->Write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n");
  if (c->ReadUntil("\r\n\r\n", head) && head.rfind("HTTP/1.1 101", 0) == 0) connection_ = std::move(c);
}

PageInspector::~PageInspector() {
  connection_.reset();
  if (fd_ >= 0) close(fd_);
}

std::string PageInspector::Command(const std::string& method, const std::string& params) {
  if (!connection_) return {};
  const int id = ++lastId_;
  QJsonObject call{{"id", id}, {"method", QString::fromStdString(method)}};
  call.insert("params", Parse(params));
  if (!connection_->Write(Frame(Json(call)))) return {};
  // Events of the enabled domains come in between.
  std::string message;
  while (ReadMessage(*connection_, message)) {
    const QJsonObject reply = Parse(message);
    if (reply.value("id").toInt() == id) return reply.contains("result") ? Json(reply.value("result").toObject()) : "";
  }
  return {};
}

std::string PageInspector::Evaluate(const std::string& expression) {
  const QJsonObject result = Parse(Command(
      "Runtime.evaluate",
      Json({{"expression", QString::fromStdString("String(" + expression + ")")}, {"returnByValue", true}})));
  if (result.contains("exceptionDetails")) return {};
  return result.value("result").toObject().value("value").toString().toStdString();
}

std::vector<std::string> PageInspector::Fonts(const std::string& selector) {
  Command("DOM.enable", "{}");
  Command("CSS.enable", "{}");
  const int root = Parse(Command("DOM.getDocument", R"({"depth":0})")).value("root").toObject().value("nodeId").toInt();
  const int node = Parse(Command("DOM.querySelector", Json({{"nodeId", root}, {"selector", QString::fromStdString(selector)}})))
                       .value("nodeId")
                       .toInt();
  std::vector<std::string> families;
  if (node == 0) return families;
  const QJsonObject fonts = Parse(Command("CSS.getPlatformFontsForNode", Json({{"nodeId", node}})));
  for (const QJsonValue& font : fonts.value("fonts").toArray())
    families.push_back(font.toObject().value("familyName").toString().toStdString());
  return families;
}

}  // namespace test_support
