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

#include "platform/runtime/trace.h"

namespace tk {

const char kPageScheme[] = "lvpage";

namespace {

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
  const QUrl route = Route(info.requestUrl());
  if (route.isEmpty()) info.block(true);
  else if (route != info.requestUrl()) info.redirect(route);
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString path = QDir::cleanPath(job->requestUrl().path());
  if (!Serves(path)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(file.readAll());
  buffer->open(QIODevice::ReadOnly);
  job->reply(SniffContentType(path, buffer->data()), buffer);
}

}  // namespace tk
