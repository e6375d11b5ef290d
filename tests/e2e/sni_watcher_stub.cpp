// A status-notifier watcher with a host for the end-to-end tests: it owns
// org.kde.StatusNotifierWatcher, says a host is there, and appends the
// service of every item that registers to the file named on its command line.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>

namespace {

const char kWatcher[] = "org.kde.StatusNotifierWatcher";

class Watcher : public QDBusVirtualObject {
 public:
  explicit Watcher(QString log) : log_(std::move(log)) {}

  QString introspect(const QString&) const override {
    return "<interface name=\"org.kde.StatusNotifierWatcher\">"
           "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
           "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
           "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
           "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
           "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
           "</interface>";
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    if (message.member() == "RegisterStatusNotifierItem" && !args.isEmpty()) {
      QString service = args.first().toString();
      if (service.startsWith('/')) service = message.service();
      items_ << service;
      QFile file(log_);
      if (file.open(QIODevice::Append)) file.write((service + "\n").toUtf8());
      connection.send(message.createReply());
      return true;
    }
    if (message.member() == "RegisterStatusNotifierHost") {
      connection.send(message.createReply());
      return true;
    }
    if (message.member() == "Get" && args.size() == 2) {
      QVariant value = Property(args[1].toString());
      if (!value.isValid()) return false;
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
      return true;
    }
    return false;
  }

 private:
  QVariant Property(const QString& name) const {
    if (name == "IsStatusNotifierHostRegistered") return true;
    if (name == "ProtocolVersion") return 0;
    if (name == "RegisteredStatusNotifierItems") return items_;
    return {};
  }

  QString log_;
  QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher(QString::fromLocal8Bit(argv[1]));
  if (!bus.registerVirtualObject("/StatusNotifierWatcher", &watcher) || !bus.registerService(kWatcher)) return 1;
  QFile(QString::fromLocal8Bit(argv[1])).open(QIODevice::Append);  // ready
  return app.exec();
}
