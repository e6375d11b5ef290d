// Local pages in a web view: Qt WebEngine types a local file by its name's
// extension, so an extensionless page shows as text and an extensionless
// style sheet is refused. The view serves a local folder through its own
// scheme instead, typing each file by its content as a WebKit view sniffs it.
// It is the one way a page gets a picture from the folder, so it serves
// pictures only as the image library checks them.
#pragma once
#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>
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

// The largest file the scheme reads: a transcript page as long as sixty-four
// chatbot answers of the largest size a reply may have.
inline constexpr std::size_t kMaxServedFileBytes = std::size_t{256} << 20;

// What a request is for. The engine decodes whatever answers a request for a
// picture by its bytes, whatever type it is served with; only the page, its
// style sheets and its sounds are asked for as something else.
enum class RequestUse { kPicture, kContent };
RequestUse UseOf(QWebEngineUrlRequestInfo::ResourceType type);

// The type a file's bytes are served with for `use`; empty when they are not
// served. Whatever is asked for as a picture or typed as one is served only
// when the image library reads it and its headers claim no more than a
// shown picture (every picture the file holds together) in no more bytes
// than a picture file.
QByteArray ServedType(const QString& fileName, const QByteArray& bytes, RequestUse use);

// Serves the files of the folders that pages were navigated to, and nothing
// outside them.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit PageSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}
  void AllowFolder(const QString& folder) { folders_ << QDir::cleanPath(folder); }
  // Whether `path` lies inside one of those folders.
  bool Serves(const QString& path) const;
  // What a request for `path` is answered with: the file's bytes and their
  // type. Nothing when the file is outside the folders, is no regular file
  // of at most kMaxServedFileBytes (opening it never waits), or is not
  // served for `use`.
  struct Answer {
    QByteArray type, bytes;
  };
  std::optional<Answer> AnswerFor(const QString& path, RequestUse use) const;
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
  // Routes the request and tells the scheme what it is for (UseOf).
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  const PageSchemeHandler* scheme_;
};

}  // namespace tk
