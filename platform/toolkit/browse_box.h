// BrowseboxEx: a web view that shows local pages (served through the page
// scheme), reloads them, runs scripts in them and lets them call program
// routines by name. It follows no link itself, opens no window and loads
// nothing from outside.
#pragma once
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <map>

#include "unit_widget.h"

class QWebChannel;

namespace tk {

// What a page sees through the web channel: one call that names the
// program routine.
class PageBridge : public QObject {
  Q_OBJECT
 public:
  explicit PageBridge(QObject* parent) : QObject(parent) {}
  std::map<QString, rt::PageFunction> functions;

 public slots:
  void invoke(const QString& name, const QString& argument);
};

// Loads only the address the program navigated to.
class LocalPage : public QWebEnginePage {
 public:
  LocalPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
  QUrl allowed;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  // Console lines quote the page's text (replies): output only when tracing.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;
};

class BrowseBox : public QWebEngineView, public UnitWidget {
 public:
  explicit BrowseBox(QWidget* parent);
  // "Navigate" address (a "file:///" address is served through the page
  // scheme), "Reload", "AppendHtml" markup (GBK) that the page file now
  // holds at the end of its body: the shown page takes it as a reload would
  // show it, before its closing script, and runs its load handler again; a
  // page still loading is loaded once more when it has loaded, one that
  // failed to load is loaded again, "RunScript" UTF-16 little-endian
  // bytes (up to a zero unit),
  // "BackColor" colour value (-1 transparent): what shows where the page
  // draws nothing, "KeepEndInView" 1 or 0: once a page has been read, once
  // it has loaded, after each append, and when their pictures arrive, the
  // page is scrolled to its end.
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;
  void BindFunction(const rt::Text& name, rt::PageFunction fn) override;

 private:
  void InstallBridgeScripts();
  void LoadFinished();
  void Reload();

  LocalPage* page_;
  QUrl shown_;  // the address of the page shown; empty after a failed load
  // From a navigation or reload until its page has loaded; markup appended
  // meanwhile may have been written after the page was read, so the page
  // is loaded once more.
  bool loading_ = false;
  bool stale_ = false;
  bool keepEnd_ = false;
  PageBridge* bridge_;
  QWebChannel* channel_ = nullptr;
};

}  // namespace tk
