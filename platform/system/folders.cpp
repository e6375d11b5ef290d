#include "folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/runtime/paths.h"
#include "private_folder.h"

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

// The temporary folder is the user's own, as a Windows user's is: the private
// folder, or when none can be had, a fresh one of this run.
std::string UserTemp() {
  std::string dir = PrivateFolder();
  if (!dir.empty()) return dir;
  static const std::string fresh = [] {
    std::string pattern = "/tmp/assistant-" + std::to_string(geteuid()) + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
  }();
  return fresh;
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
      {"temp", [] { return QString::fromStdString(UserTemp()); }},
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
  std::string native = rt::NativePath(path);
  if (native.empty()) return false;
  // New folders are the user's own: they hold the transcript.
  for (std::size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1))
    mkdir(native.substr(0, at).c_str(), 0700);
  mkdir(native.c_str(), 0700);
  struct stat st {};
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

rt::Text HostName() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return rt::ProgramPath(buffer);
}

}  // namespace sys
