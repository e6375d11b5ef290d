#include "folders.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/runtime/paths.h"

namespace sys {

namespace {

using Loc = QStandardPaths::StandardLocation;

QString Env(const char* name, const QString& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? QString::fromLocal8Bit(v) : fallback;
}

QString Home() { return QDir::homePath(); }
QString Writable(Loc loc) { return QStandardPaths::writableLocation(loc); }
QString ConfigHome() { return Env("XDG_CONFIG_HOME", Home() + "/.config"); }
QString DataHome() { return Env("XDG_DATA_HOME", Home() + "/.local/share"); }
QString StateHome() { return Env("XDG_STATE_HOME", Home() + "/.local/state"); }

// The directory of the user's shell, as System32 is that of the command processor.
QString ShellDir() {
  QString shell = Env("SHELL", "/bin/sh");
  int cut = shell.lastIndexOf('/');
  return cut > 0 ? shell.left(cut) : QString("/");
}

QString Resolve(const std::string& name) {
  static const std::map<std::string, QString (*)()> table = {
      {"appdata", [] { return ConfigHome(); }},
      {"cache", [] { return Writable(QStandardPaths::GenericCacheLocation); }},
      {"cd burning", [] { return Writable(QStandardPaths::GenericCacheLocation); }},
      {"cookies", [] { return DataHome(); }},
      {"desktop", [] { return Writable(QStandardPaths::DesktopLocation); }},
      {"favorites", [] { return DataHome(); }},
      {"fonts", [] { return Writable(QStandardPaths::FontsLocation); }},
      {"history", [] { return StateHome(); }},
      {"local appdata", [] { return DataHome(); }},
      {"local settings", [] { return ConfigHome(); }},
      {"my music", [] { return Writable(QStandardPaths::MusicLocation); }},
      {"my pictures", [] { return Writable(QStandardPaths::PicturesLocation); }},
      {"my video", [] { return Writable(QStandardPaths::MoviesLocation); }},
      {"nethood", [] { return Home(); }},
      {"personal", [] { return Writable(QStandardPaths::DocumentsLocation); }},
      {"printhood", [] { return Home(); }},
      {"programs", [] { return Writable(QStandardPaths::ApplicationsLocation); }},
      {"recent", [] { return DataHome(); }},
      {"sendto", [] { return Home(); }},
      {"start menu", [] { return Writable(QStandardPaths::ApplicationsLocation); }},
      {"startup", [] { return ConfigHome() + "/autostart"; }},
      {"templates", [] { return Writable(QStandardPaths::TemplatesLocation); }},
      {"common administrative tools", [] { return QString("/usr/share/applications"); }},
      {"common appdata", [] { return QString("/etc/xdg"); }},
      {"common desktop", [] { return QString("/usr/share/applications"); }},
      {"common documents", [] { return QString("/usr/share/doc"); }},
      {"common favorites", [] { return QString("/usr/share"); }},
      {"common programs", [] { return QString("/usr/share/applications"); }},
      {"common start menu", [] { return QString("/usr/share/applications"); }},
      {"common startup", [] { return QString("/etc/xdg/autostart"); }},
      {"common templates", [] { return QString("/usr/share/templates"); }},
      {"commonmusic", [] { return QString("/usr/share/sounds"); }},
      {"commonpictures", [] { return QString("/usr/share/pixmaps"); }},
      {"commonvideo", [] { return QString("/usr/share"); }},
      {"temp", [] { return Env("TMPDIR", "/tmp"); }},
      {"windir", [] { return QString("/usr"); }},
      {"system32", [] { return ShellDir(); }},
      {"userprofile", [] { return Home(); }},
      {"allusersprofile", [] { return QString("/usr/share"); }},
      {"programfiles", [] { return QString("/usr/bin"); }},
      {"commonprogramfiles", [] { return QString("/usr/lib"); }},
      {"systemdrive", [] { return QString("/"); }},
  };
  auto it = table.find(name);
  return it == table.end() ? QString() : it->second();
}

}  // namespace

rt::Text KnownFolder(const rt::Text& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  QString path = Resolve(key);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.isEmpty() ? rt::Text() : rt::ProgramPath(path.toStdString());
}

bool MakeFolders(const rt::Text& path) {
  return QDir().mkpath(QString::fromStdString(rt::NativePath(path)));
}

rt::Text HostName() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return rt::ProgramPath(buffer);
}

}  // namespace sys
