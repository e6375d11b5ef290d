#include "select_in_folder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

#include "platform/codepage/codepage.h"
#include "shell_exec.h"

namespace sys {
namespace {

const char kService[] = "org.freedesktop.FileManager1";
const char kObject[] = "/org/freedesktop/FileManager1";
// A file manager that is started for the call may take a few seconds.
constexpr int kCallTimeoutMs = 10000;

bool ShowItem(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  QDBusConnectionInterface* daemon = bus.interface();
  bool present = daemon->isServiceRegistered(kService).value() ||
                 daemon->activatableServiceNames().value().contains(kService);
  if (!present) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kService, "ShowItems");
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  return bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool OpenFolderAndSelectItem(const rt::Text& path) {
  QString native = QString::fromStdString(codepage::GbkToUtf8(path));
  if (native.isEmpty()) return false;
  if (ShowItem(native)) return true;
  int slash = native.lastIndexOf('/');
  QString folder = slash > 0 ? native.left(slash) : QString("/");
  return ShellOpen(codepage::Utf8ToGbk(folder.toStdString()));
}

}  // namespace sys
