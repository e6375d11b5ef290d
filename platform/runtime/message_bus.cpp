#include "message_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include "app.h"
#include "platform/codepage/codepage.h"
#include "window.h"
#include "window_registry.h"

namespace rt {
namespace {

class BroadcastReceiver : public QObject {
  Q_OBJECT
 public slots:
  void OnBroadcast(const QString& name, qulonglong wparam, qlonglong lparam) {
    Text gbk = codepage::Utf8ToGbk(name.toStdString());
    if (!IsRegisteredWindowMessage(gbk)) return;  // no window here knows it
    SendWindowMessage(kBroadcast, RegisterWindowMessage(gbk), wparam, lparam);
  }
};

}  // namespace

void ListenForBroadcasts() {
  if (!qApp) return;
  RunOnMainThread([] {
    static BroadcastReceiver* receiver = nullptr;
    if (receiver) return;
    receiver = new BroadcastReceiver;
    receiver->moveToThread(qApp->thread());
    QDBusConnection::sessionBus().connect(QString(), "/", kBroadcastInterface, "Broadcast", receiver,
                                          SLOT(OnBroadcast(QString, qulonglong, qlonglong)));
  });
}

}  // namespace rt

#include "message_bus.moc"
