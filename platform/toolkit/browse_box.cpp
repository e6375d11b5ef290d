#include "browse_box.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWidget>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "page_scheme.h"
#include "platform/runtime/trace.h"
#include "style.h"

namespace tk {

namespace {

const char kChannelScript[] = "lv-webchannel";
const char kFunctionsScript[] = "lv-page-functions";

// The scripts below reach the document through its own accessors: an
// element named "body" or "images" stands for that property of the document.
#define DOCUMENT_GET \
  "var d=document,D=Document.prototype;function get(n){return Object.getOwnPropertyDescriptor(D,n).get.call(d);}"

// A stray <body> or <html> tag further down a page (a reply's markup) adds
// its attributes to the page's own root elements: bgcolor, hidden, class...
// would restyle or blank the whole page. Attributes added after the parser
// made these elements are taken off again before the page is drawn.
const char kRootGuardScript[] =
    "(function(){" DOCUMENT_GET
    "new MutationObserver(function(records){records.forEach(function(r){var t=r.target;"
    "if(r.oldValue===null&&(t===get('documentElement')||t===get('body')))t.removeAttribute(r.attributeName);});})"
    ".observe(d,{attributes:true,attributeOldValue:true,subtree:true});})();";

// A reloaded page starts where the program scrolls it, not at the position
// of the page it replaces, which the engine would restore after any scroll.
const char kNoScrollRestoreScript[] = "history.scrollRestoration='manual';";

// Every page of the view scrolls to its end once it has been read (before
// its pictures), again once it has loaded, and when a picture still loading
// then arrives. It runs in the page itself: the engine reports one load end
// for reloads that overlap, not one each.
const char kEndScriptName[] = "lv-keep-end";
const char kEndScript[] =
    "(function(){" DOCUMENT_GET "function end(){var e=get('scrollingElement')||get('documentElement');"
    "e.scrollTop=e.scrollHeight;}addEventListener('DOMContentLoaded',end);"
    "addEventListener('load',function(){end();Array.prototype.forEach.call(get('images'),function(i){"
    "if(!i.complete){i.addEventListener('load',end);i.addEventListener('error',end);}});});})();";

// Appends markup before the page's closing script, runs the page's load
// handler again for the new links and, when the end is kept in view,
// scrolls there now and once each new picture has arrived; a load handler
// that fails does not keep the end out of view.
const char kAppendScript[] =
    "(function(h,keep){" DOCUMENT_GET "var b=get('body');if(!b)return;"
    "var pictures=get('images'),first=pictures.length,tail=b.lastElementChild;"
    "if(tail&&tail.tagName==='SCRIPT'&&!tail.nextSibling)tail.insertAdjacentHTML('beforebegin',h);"
    "else b.insertAdjacentHTML('beforeend',h);"
    "try{if(typeof window.onload==='function')window.onload();}catch(e){}if(!keep)return;"
    "function end(){var e=get('scrollingElement')||get('documentElement');e.scrollTop=e.scrollHeight;}end();"
    "for(var i=first;i<pictures.length;i++)if(!pictures[i].complete){"
    "pictures[i].addEventListener('load',end);pictures[i].addEventListener('error',end);}})(%1,%2);";

// A picture that the page's policy refuses, or that cannot be read, shows
// nothing rather than the engine's broken-picture sign.
const char kHideFailedPicturesScript[] =
    "addEventListener('error',function(e){var t=e.target;"
    "if(t instanceof HTMLImageElement||t instanceof HTMLInputElement)"
    "t.style.setProperty('display','none','important');},true);";

const char kEmptyPageScript[] = "document.documentElement&&document.documentElement.replaceChildren();";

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

QWebEngineScript DocumentScript(const char* name, const QString& source, QWebEngineScript::ScriptWorldId world) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  return script;
}

QWebEngineScript MainWorldScript(const char* name, const QString& source) {
  return DocumentScript(name, source, QWebEngineScript::MainWorld);
}

// One profile for every view, kept in memory and alive as long as the
// process, so that no page outlives it. Its pages load only local files and
// write in the program's own face, which has Latin and Chinese letters.
QWebEngineProfile* Profile() {
  static QWebEngineProfile* profile = [] {
    auto* p = new QWebEngineProfile;
    p->installUrlSchemeHandler(kPageScheme, Scheme());
    p->setUrlRequestInterceptor(new LocalRequestsOnly(Scheme(), p));
    const QString face = style::UnitFont().family();
    p->settings()->setFontFamily(QWebEngineSettings::StandardFont, face);
    p->settings()->setFontFamily(QWebEngineSettings::SansSerifFont, face);
    // Out of the page's reach: its own scripts run in another world.
    p->scripts()->insert(DocumentScript("lv-root-guard", kRootGuardScript, QWebEngineScript::ApplicationWorld));
    p->scripts()->insert(DocumentScript("lv-no-scroll-restore", kNoScrollRestoreScript, QWebEngineScript::ApplicationWorld));
    p->scripts()->insert(DocumentScript("lv-hide-failed-pictures", kHideFailedPicturesScript,
                                        QWebEngineScript::ApplicationWorld));
    return p;
  }();
  return profile;
}

}  // namespace

void PageBridge::invoke(const QString& name, const QString& argument) {
  auto it = functions.find(name);
  if (it != functions.end() && it->second) it->second(ToGbk(argument));
}

// The program's own navigation and reloads only: a refresh named in the
// page's markup would reload it without end.
bool LocalPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  return isMainFrame && url == allowed && (type == NavigationTypeTyped || type == NavigationTypeReload);
}

void LocalPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                         const QString& source) {
  if (rt::Tracing()) QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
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
  // A page that cannot be read shows as an empty page in the view's ground,
  // never as the engine's page about the failure, which would stay.
  page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    const bool succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    const bool failed = info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
    if (succeeded) shown_ = info.url();
    // After a failed load nothing of the page is shown, so the next change
    // loads it again.
    if (failed) {
      shown_ = QUrl();
      // Without an error page the engine keeps the page that was shown.
      page_->runJavaScript(kEmptyPageScript, QWebEngineScript::ApplicationWorld);
    }
    if (!(succeeded || failed) || info.url() != page_->allowed) return;
    if (stale_) {
      // Changed while loading: the page may be readable now.
      stale_ = false;
      Reload();
    } else {
      loading_ = false;
    }
  });
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    LoadFinished();
    Raise("event", {ok ? 1 : 0});
  });
}

void BrowseBox::LoadFinished() {
  // Drawn afresh after every load (a reload, a cleared page), so no frame of
  // the page it replaced stays on screen.
  update();
  if (QWidget* surface = focusProxy()) surface->update();
}

rt::Value BrowseBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command == "Navigate" && !args.empty()) {
    const QString address = FromGbk(rt::AsText(args[0]));
    QUrl url = PageUrlForFile(address);
    if (url.isEmpty()) url = QUrl(address);
    else Scheme()->AllowFolder(QFileInfo(url.path()).path());
    page_->allowed = url;
    loading_ = true, stale_ = false;
    page_->setUrl(url);
    return 1LL;
  }
  if (command == "Reload") {
    Reload();
    return 1LL;
  }
  if (command == "AppendHtml" && !args.empty()) {
    if (loading_) {
      stale_ = true;
    } else if (shown_ != page_->allowed) {
      Reload();
    } else {
      const QString markup = FromGbk(rt::AsText(args[0]));
      const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{markup}).toJson(QJsonDocument::Compact));
      page_->runJavaScript(QString(kAppendScript).arg(quoted.mid(1, quoted.size() - 2), keepEnd_ ? "true" : "false"),
                           QWebEngineScript::MainWorld);
    }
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
  if (command == "BackColor" && !args.empty()) {
    const long long value = rt::AsNumber(args[0]);
    page_->setBackgroundColor(value == -1 ? QColor(Qt::transparent) : ColorFromValue(value));
    update();
    return 1LL;
  }
  if (command == "KeepEndInView" && !args.empty()) {
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& s : scripts.find(kEndScriptName)) scripts.remove(s);
    keepEnd_ = rt::AsNumber(args[0]) != 0;
    if (keepEnd_)
      scripts.insert(DocumentScript(kEndScriptName, kEndScript, QWebEngineScript::ApplicationWorld));
    return 1LL;
  }
  return UnitWidget::Call(command, args);
}

void BrowseBox::Reload() {
  loading_ = true, stale_ = false;
  // A reload before the page navigated to has loaded would bring back the
  // page it replaces.
  if (shown_ == page_->allowed) page_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
  else page_->setUrl(page_->allowed);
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
