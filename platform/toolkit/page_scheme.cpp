#include "page_scheme.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <cstdlib>
#include <span>

#include "platform/imaging/image.h"
#include "platform/runtime/bounded_file.h"
#include "platform/runtime/picture_file.h"
#include "platform/runtime/trace.h"

namespace tk {

const char kPageScheme[] = "lvpage";

namespace {

// How the interceptor tells the scheme what a request is for; a request
// without it counts as one for a picture.
const char kUseHeader[] = "X-Lvpage-Use";
const char kContentUse[] = "content";

// Scheme registration must come before the application object exists.
[[maybe_unused]] const bool kRegistered = [] {
  QWebEngineUrlScheme scheme(kPageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Local access lets the page ask for its "file:///" pictures, which
  // LocalRequestsOnly then serves through the scheme or refuses.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
  // The transcript needs no GPU, and test displays have none. The engine
  // logs to stderr only when the trace asks for it.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", rt::Tracing() ? "--disable-gpu" : "--disable-gpu --disable-logging --log-level=3",
         0);
  // The engine refuses to start its sandbox as root.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

bool StartsWith(const QByteArray& bytes, const char* magic, int length) {
  return bytes.size() >= length && bytes.left(length) == QByteArray(magic, length);
}

bool LooksLikeHtml(const QByteArray& bytes) {
  QByteArray head = bytes.left(512).trimmed().toLower();
  if (head.startsWith("\xef\xbb\xbf")) head = head.mid(3).trimmed();
  for (const char* tag : {"<!doctype html", "<html", "<head", "<body", "<script", "<div", "<table", "<p", "<br",
                          "<!--", "<title", "<iframe", "<a ", "<font", "<h1", "<b>"}) {
    if (head.startsWith(tag)) return true;
  }
  return false;
}

}  // namespace

QUrl PageUrlForFile(const QString& address) {
  if (!address.startsWith("file:", Qt::CaseInsensitive)) return {};
  QString path = address.mid(5);
  while (path.startsWith('/')) path.remove(0, 1);
  QUrl url;
  url.setScheme(kPageScheme);
  url.setHost("local");
  url.setPath("/" + path);
  return url;
}

QByteArray SniffContentType(const QString& fileName, const QByteArray& bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (StartsWith(bytes, "\xff\xd8\xff", 3)) return "image/jpeg";
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return "image/gif";
  if (StartsWith(bytes, "BM", 2)) return "image/bmp";
  if (StartsWith(bytes, "\0\0\1\0", 4)) return "image/x-icon";
  if (StartsWith(bytes, "RIFF", 4) && bytes.mid(8, 4) == "WEBP") return "image/webp";
  if (StartsWith(bytes, "RIFF", 4) && bytes.mid(8, 4) == "WAVE") return "audio/wav";
  if (StartsWith(bytes, "ID3", 3)) return "audio/mpeg";
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == "css") return "text/css";
  if (suffix == "js") return "text/javascript";
  if (suffix == "svg") return "image/svg+xml";
  if (suffix == "txt") return "text/plain";
  if (suffix == "html" || suffix == "htm" || LooksLikeHtml(bytes)) return "text/html";
  return "text/css";
}

RequestUse UseOf(QWebEngineUrlRequestInfo::ResourceType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
      return RequestUse::kContent;
    default:
      return RequestUse::kPicture;
  }
}

QByteArray ServedType(const QString& fileName, const QByteArray& bytes, RequestUse use) {
  const QByteArray type = SniffContentType(fileName, bytes);
  if (use == RequestUse::kContent && !type.startsWith("image/")) return type;
  // Every picture of the file counts: the engine holds each frame of an
  // animation as a whole picture.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size()));
  const bool picture = data.size() <= rt::kMaxPictureFileBytes && img::CheckHeader(data, img::kMaxShownPixels);
  return picture ? type : QByteArray();
}

bool PageSchemeHandler::Serves(const QString& path) const {
  const QString clean = QDir::cleanPath(path);
  for (const QString& folder : folders_)
    if (clean.startsWith(folder == "/" ? folder : folder + "/")) return true;
  return false;
}

QUrl LocalRequestsOnly::Route(const QUrl& url) const {
  if (url.scheme() == QLatin1String(kPageScheme) || url.scheme() == QLatin1String("data")) return url;
  if (!url.isLocalFile()) return {};
  const QUrl served = PageUrlForFile(url.toString());
  return scheme_->Serves(served.path()) ? served : QUrl();
}

void LocalRequestsOnly::interceptRequest(QWebEngineUrlRequestInfo& info) {
  info.setHttpHeader(kUseHeader, UseOf(info.resourceType()) == RequestUse::kContent ? kContentUse : "picture");
  const QUrl route = Route(info.requestUrl());
  if (route.isEmpty()) info.block(true);
  else if (route != info.requestUrl()) info.redirect(route);
}

std::optional<PageSchemeHandler::Answer> PageSchemeHandler::AnswerFor(const QString& path, RequestUse use) const {
  // The path that was looked at is the one read: the system would resolve
  // ".." after a symbolic link.
  const QString clean = QDir::cleanPath(path);
  if (!Serves(clean)) return std::nullopt;
  const std::optional<rt::Bytes> read =
      rt::ReadBoundedFileAt(QFile::encodeName(clean).toStdString(), kMaxServedFileBytes);
  if (!read) return std::nullopt;
  Answer answer;
  answer.bytes = QByteArray(reinterpret_cast<const char*>(read->data()), static_cast<qsizetype>(read->size()));
  answer.type = ServedType(clean, answer.bytes, use);
  if (answer.type.isEmpty()) {
    rt::Trace("page scheme: refused " + clean.toStdString());
    return std::nullopt;
  }
  return answer;
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const RequestUse use =
      job->requestHeaders().value(kUseHeader) == kContentUse ? RequestUse::kContent : RequestUse::kPicture;
  std::optional<Answer> answer = AnswerFor(job->requestUrl().path(), use);
  if (!answer) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(std::move(answer->bytes));
  buffer->open(QIODevice::ReadOnly);
  job->reply(answer->type, buffer);
}

}  // namespace tk
