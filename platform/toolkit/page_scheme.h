// Local pages in a web view: Qt WebEngine types a local file by its name's
// extension, so an extensionless page shows as text and an extensionless
// style sheet is refused. The view serves a local folder through its own
// scheme instead, typing each file by its content as a WebKit view sniffs it.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

namespace tk {

// The scheme's name; registered with the web engine at program load.
extern const char kPageScheme[];

// The scheme address for a file address ("file:///..."), empty for any other.
QUrl PageUrlForFile(const QString& address);

// The content type of a file's bytes: pictures, sounds and HTML by their
// leading bytes, a known extension by its name, anything else a style sheet.
QByteArray SniffContentType(const QString& fileName, const QByteArray& bytes);

// Serves the files of the folders that pages were navigated to, and nothing
// outside them.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit PageSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}
  void AllowFolder(const QString& folder) { folders_ << QDir::cleanPath(folder); }
  // Whether `path` lies inside one of those folders.
  bool Serves(const QString& path) const;
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QStringList folders_;
};

// Pages show markup from outside (chat replies): whatever it names, a page
// loads only the scheme's files and data: addresses, so no address in a reply
// learns that it was read. A "file:///" picture or sound inside a served
// folder loads through the scheme; any other local file stays out of reach.
class LocalRequestsOnly : public QWebEngineUrlRequestInterceptor {
 public:
  LocalRequestsOnly(const PageSchemeHandler* scheme, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), scheme_(scheme) {}
  // Where a request for `url` goes: to `url` itself, to the scheme's address
  // of a served local file, or nowhere (an empty address).
  QUrl Route(const QUrl& url) const;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  const PageSchemeHandler* scheme_;
};

}  // namespace tk
