#include "browse_box.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWidget>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "page_scheme.h"

namespace tk {

namespace {

const char kChannelScript[] = "lv-webchannel";
const char kFunctionsScript[] = "lv-page-functions";

// Defines each bound name as a page function; calls made before the channel
// is up wait for it.
QString FunctionsScript(const QStringList& names) {
  const QString list = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
  return QString(
             "(function(){var bridge=null,queue=[];"
             "%1.forEach(function(n){window[n]=function(a){var e=[n,String(a)];"
             "if(bridge)bridge.invoke(e[0],e[1]);else queue.push(e);};});"
             "function connect(){new QWebChannel(qt.webChannelTransport,function(c){bridge=c.objects.bridge;"
             "queue.forEach(function(e){bridge.invoke(e[0],e[1]);});queue=[];});}"
             "if(window.qt&&qt.webChannelTransport)connect();"
             "else document.addEventListener('DOMContentLoaded',connect);})();")
      .arg(list);
}

PageSchemeHandler* Scheme() {
  static auto* handler = new PageSchemeHandler(nullptr);
  return handler;
}

QWebEngineScript MainWorldScript(const char* name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

// One profile for every view, kept in memory and alive as long as the
// process, so that no page outlives it.
QWebEngineProfile* Profile() {
  static QWebEngineProfile* profile = [] {
    auto* p = new QWebEngineProfile;
    p->installUrlSchemeHandler(kPageScheme, Scheme());
    p->setUrlRequestInterceptor(new LocalFileRedirect(Scheme(), p));
    return p;
  }();
  return profile;
}

}  // namespace

void PageBridge::invoke(const QString& name, const QString& argument) {
  auto it = functions.find(name);
  if (it != functions.end() && it->second) it->second(ToGbk(argument));
}

bool LocalPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  return isMainFrame && url == allowed;
}

BrowseBox::BrowseBox(QWidget* parent) : QWebEngineView(parent), UnitWidget(this) {
  // The view draws through a texture child that it makes on its first page;
  // one made now lets the window be created for it, instead of being
  // re-created (with a new native window) when that page first shows.
  (new QQuickWidget(this))->hide();
  page_ = new LocalPage(Profile(), this);
  setPage(page_);
  page_->setBackgroundColor(Qt::transparent);
  bridge_ = new PageBridge(this);
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) { Raise("event", {ok ? 1 : 0}); });
}

rt::Value BrowseBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command == "Navigate" && !args.empty()) {
    const QString address = FromGbk(rt::AsText(args[0]));
    QUrl url = PageUrlForFile(address);
    if (url.isEmpty()) url = QUrl(address);
    else Scheme()->AllowFolder(QFileInfo(url.path()).path());
    page_->allowed = url;
    page_->setUrl(url);
    return 1LL;
  }
  if (command == "Reload") {
    page_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    return 1LL;
  }
  if (command == "RunScript" && !args.empty()) {
    const rt::Bytes bytes = rt::AsBytes(args[0]);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (u == 0) break;
      units.push_back(u);
    }
    page_->runJavaScript(QString::fromStdU16String(units), QWebEngineScript::MainWorld);
    return 1LL;
  }
  return UnitWidget::Call(command, args);
}

void BrowseBox::BindFunction(const rt::Text& name, rt::PageFunction fn) {
  bridge_->functions[FromGbk(name)] = std::move(fn);
  if (!channel_) {
    channel_ = new QWebChannel(this);
    channel_->registerObject("bridge", bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
  }
  InstallBridgeScripts();
}

void BrowseBox::InstallBridgeScripts() {
  QWebEngineScriptCollection& scripts = page_->scripts();
  for (const QWebEngineScript& s : scripts.find(kChannelScript)) scripts.remove(s);
  for (const QWebEngineScript& s : scripts.find(kFunctionsScript)) scripts.remove(s);
  QFile library(":/qtwebchannel/qwebchannel.js");
  if (!library.open(QIODevice::ReadOnly)) return;
  QStringList names;
  for (const auto& [name, fn] : bridge_->functions) names << name;
  scripts.insert(MainWorldScript(kChannelScript, QString::fromUtf8(library.readAll())));
  scripts.insert(MainWorldScript(kFunctionsScript, FunctionsScript(names)));
}

}  // namespace tk
