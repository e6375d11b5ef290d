// Calls a status-notifier item's method (x, y = 0, 0) several times in a row
// from one connection, as fast as the bus takes them: two activations land
// within a double click however loaded the machine is. Exits 0 when every
// call was answered.
// Usage: sni_item_caller <service> <method> <times>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return 1;
  QDBusMessage call = QDBusMessage::createMethodCall(argv[1], "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                                     argv[2]);
  call << 0 << 0;
  QList<QDBusPendingCall> pending;
  for (int i = 0; i < QByteArray(argv[3]).toInt(); ++i) pending << bus.asyncCall(call);
  bool answered = true;
  for (QDBusPendingCall& reply : pending) {
    reply.waitForFinished();
    answered = answered && !reply.isError();
  }
  return answered ? 0 : 1;
}
