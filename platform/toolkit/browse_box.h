// BrowseboxEx: a web view that shows local pages (served through the page
// scheme), reloads them, runs scripts in them and lets them call program
// routines by name. It follows no link itself and opens no window.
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
};

class BrowseBox : public QWebEngineView, public UnitWidget {
 public:
  explicit BrowseBox(QWidget* parent);
  // "Navigate" address (a "file:///" address is served through the page
  // scheme), "Reload", "RunScript" UTF-16 little-endian bytes (up to a zero unit).
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;
  void BindFunction(const rt::Text& name, rt::PageFunction fn) override;

 private:
  void InstallBridgeScripts();

  LocalPage* page_;
  PageBridge* bridge_;
  QWebChannel* channel_ = nullptr;
};

}  // namespace tk
