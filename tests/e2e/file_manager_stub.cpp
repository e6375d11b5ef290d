// A desktop file manager on the session bus for the end-to-end tests: it
// owns org.freedesktop.FileManager1 and appends every item it is asked to
// show to the file named on its command line, one URI a line.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>

namespace {

class FileManager : public QDBusVirtualObject {
 public:
  explicit FileManager(QString log) : log_(std::move(log)) {}

  QString introspect(const QString&) const override {
    return "<interface name=\"org.freedesktop.FileManager1\">"
           "<method name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
           "</method></interface>";
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "ShowItems" || message.arguments().isEmpty()) return false;
    QFile file(log_);
    if (file.open(QIODevice::Append)) {
      for (const QString& uri : message.arguments().first().toStringList()) file.write((uri + "\n").toUtf8());
    }
    connection.send(message.createReply());
    return true;
  }

 private:
  QString log_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  QDBusConnection bus = QDBusConnection::sessionBus();
  FileManager manager(QString::fromLocal8Bit(argv[1]));
  if (!bus.registerVirtualObject("/org/freedesktop/FileManager1", &manager) ||
      !bus.registerService("org.freedesktop.FileManager1"))
    return 1;
  QFile(QString::fromLocal8Bit(argv[1])).open(QIODevice::Append);  // ready
  return app.exec();
}
