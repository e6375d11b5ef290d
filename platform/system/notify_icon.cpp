#include "notify_icon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>
#include <map>
#include <utility>

#include "platform/codepage/codepage.h"
#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "resources/resources.h"

namespace sys {
namespace {

struct TrayEntry {
  QSystemTrayIcon* icon = nullptr;
  unsigned callbackMessage = 0;
  QElapsedTimer lastClick;  // valid while a click may still become a double click
};

using Key = std::pair<std::uint32_t, std::uint32_t>;  // owner window, icon id

std::map<Key, TrayEntry>& Icons() {
  static std::map<Key, TrayEntry> icons;
  return icons;
}

QString FieldText(const char* field, std::size_t size) {
  return QString::fromStdString(codepage::GbkToUtf8(std::string_view(field, strnlen(field, size))));
}

// The windows of this layer all carry the program's emblem.
QIcon ProgramIcon() {
  std::string_view png = res::Find("logo.png");
  QPixmap pixmap;
  pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()));
  return QIcon(pixmap);
}

QSystemTrayIcon::MessageIcon BalloonIcon(std::uint32_t infoFlags) {
  switch (infoFlags & 0xF) {
    case 1: return QSystemTrayIcon::Information;
    case 2: return QSystemTrayIcon::Warning;
    case 3: return QSystemTrayIcon::Critical;
    default: return QSystemTrayIcon::NoIcon;
  }
}

void Deliver(const Key& key, unsigned mouseCode) {
  auto it = Icons().find(key);
  if (it == Icons().end() || it->second.callbackMessage == 0) return;
  // Posted, as the notification area does: the owner may delete the icon
  // while handling it.
  rt::PostWindowMessage(key.first, it->second.callbackMessage, key.second, mouseCode);
}

// A status-notifier host reports each click of a double click as a click of
// its own; a second click within the double-click time is the double click.
void OnActivated(const Key& key, QSystemTrayIcon::ActivationReason reason) {
  auto it = Icons().find(key);
  if (it == Icons().end()) return;
  QElapsedTimer& last = it->second.lastClick;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      if (last.isValid() && last.elapsed() <= QApplication::doubleClickInterval()) {
        last.invalidate();
        Deliver(key, kWmLButtonDblClk);
      } else {
        last.start();
        Deliver(key, kWmLButtonDown);
      }
      break;
    case QSystemTrayIcon::DoubleClick:
      last.invalidate();
      Deliver(key, kWmLButtonDblClk);
      break;
    case QSystemTrayIcon::Context: Deliver(key, kWmRButtonDown); break;
    case QSystemTrayIcon::MiddleClick: Deliver(key, kWmMButtonDown); break;
    default: break;
  }
}

// An XEmbed tray gives a new icon its place a moment after it shows; until
// then its geometry lies at the screen's origin and a balloon would point
// there. A status-notifier host tells no geometry and places the balloon itself.
constexpr int kPlaceWaitMs = 2000, kPlacePollMs = 20;

void ShowBalloon(QSystemTrayIcon* icon, const QString& title, const QString& text,
                 QSystemTrayIcon::MessageIcon kind, int waited = 0) {
  const QRect place = icon->geometry();
  if (place.isEmpty() || place.topLeft() != QPoint(0, 0) || waited >= kPlaceWaitMs) {
    icon->showMessage(title, text, kind);
    return;
  }
  // Timed on the icon: a deleted icon shows nothing.
  QTimer::singleShot(kPlacePollMs, icon,
                     [=] { ShowBalloon(icon, title, text, kind, waited + kPlacePollMs); });
}

void Apply(TrayEntry& entry, const NotifyIconData& data) {
  if (data.uFlags & kNifMessage) entry.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & kNifIcon) entry.icon->setIcon(ProgramIcon());
  if (data.uFlags & kNifTip) entry.icon->setToolTip(FieldText(data.szTip, sizeof data.szTip));
  if (data.uFlags & kNifInfo)
    ShowBalloon(entry.icon, FieldText(data.szInfoTitle, sizeof data.szInfoTitle),
                FieldText(data.szInfo, sizeof data.szInfo), BalloonIcon(data.dwInfoFlags));
}

bool Notify(unsigned message, const NotifyIconData& data) {
  if (!qApp) return false;
  Key key{data.hWnd, data.uID};
  auto it = Icons().find(key);
  switch (message) {
    case kNimAdd: {
      if (it != Icons().end()) return false;
      TrayEntry& entry = Icons()[key];
      entry.icon = new QSystemTrayIcon(qApp);
      QObject::connect(entry.icon, &QSystemTrayIcon::activated,
                       [key](QSystemTrayIcon::ActivationReason reason) { OnActivated(key, reason); });
      Apply(entry, data);
      entry.icon->show();
      return QSystemTrayIcon::isSystemTrayAvailable();
    }
    case kNimModify:
      if (it == Icons().end()) return false;
      Apply(it->second, data);
      return true;
    case kNimDelete:
      if (it == Icons().end()) return false;
      it->second.icon->hide();
      // It may be the icon whose signal is being handled.
      it->second.icon->deleteLater();
      Icons().erase(it);
      return true;
    default: return false;
  }
}

}  // namespace

bool ShellNotifyIcon(unsigned message, NotifyIconData* data) {
  if (!data) return false;
  bool ok = false;
  rt::RunOnMainThread([&] { ok = Notify(message, *data); });
  return ok;
}

}  // namespace sys
