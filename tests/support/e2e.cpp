#include "tests/support/e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// The folder with the built program and its engine files.
std::string BuiltDir() { return Env("ASSISTANT_PROGRAM_DIR"); }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool HaveDisplay() { return !Env("DISPLAY").empty() && std::system("xdpyinfo >/dev/null 2>&1") == 0; }

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

Program::Program() {
  runtimeDir_ = dir_.File(".run");
  mkdir(runtimeDir_.c_str(), 0700);
  mkdir(dir_.File(".tmp").c_str(), 0700);
  // The engine and its SDK come along from the build.
  for (const char* name : {"main.dll", "everything32.dll"}) {
    fs::path built = fs::path(BuiltDir()) / name;
    if (fs::exists(built)) fs::create_symlink(built, fs::path(Dir()) / name);
  }
}

Program::~Program() {
  for (int pid : pids_) {
    if (Running(pid)) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The engine started by the program runs in its own process.
  std::system(("pkill -KILL -f " + Quote(Dir() + "/main.dll") + " >/dev/null 2>&1").c_str());
}

void Program::Write(const std::string& name, const std::string& bytes) const {
  fs::path path = fs::path(Dir()) / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Program::Read(const std::string& name) const {
  std::ifstream in(fs::path(Dir()) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Program::Start(const std::vector<std::string>& env, const std::string& errorFile) {
  std::vector<std::string> vars = env;
  auto given = [&](const std::string& name) {
    for (const auto& v : env)
      if (v.compare(0, name.size() + 1, name + "=") == 0) return true;
    return false;
  };
  // The engine indexes the program directory only, and keeps its database
  // there rather than beside its real file in the build. What the program
  // makes in a temporary folder stays in the test's own.
  for (auto [name, value] : {std::pair<std::string, std::string>{"ASSISTANT_PROGRAM_DIR", Dir()},
                             {"ASSISTANT_TRACE", dir_.File(".trace")},
                             {"XDG_RUNTIME_DIR", runtimeDir_},
                             {"TMPDIR", dir_.File(".tmp")},
                             {"ASSISTANT_ENGINE_ROOT", Dir()},
                             {"ASSISTANT_ENGINE_DB", File("Everything.db")}})
    if (!given(name)) vars.push_back(name + "=" + value);
  auto overridden = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const auto& v : vars)
      if (v.compare(0, name.size(), name) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) vars.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string exe = BuiltDir() + "/assistant";
  char* argv[] = {exe.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return 0;
  pids_.push_back(pid);
  return pid;
}

bool Program::Running(int pid) const { return waitpid(pid, nullptr, WNOHANG) == 0; }

int Program::Wait(int pid, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    int rc = waitpid(pid, &status, WNOHANG);
    if (rc == pid) {
      std::erase(pids_, pid);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (rc < 0) return -1;
    Pause(50);
  }
  return -1;
}

unsigned long Program::WaitWindow(const std::string& title, int ms) const {
  std::string id;
  WaitUntil(
      [&] {
        id = Run("xdotool search --onlyvisible --name " + Quote("^" + title + "$") + " 2>/dev/null | head -1");
        return !id.empty();
      },
      ms);
  return id.empty() ? 0 : std::stoul(id);
}

std::string Program::Trace() const { return Read(".trace"); }

bool Program::WaitTrace(const std::string& text, int ms) const {
  return WaitUntil([&] { return Trace().find(text) != std::string::npos; }, ms);
}

Rect Geometry(unsigned long window) {
  Rect r;
  std::string out = Run("xdotool getwindowgeometry --shell " + std::to_string(window));
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    int v = std::atoi(line.c_str() + eq + 1);
    std::string k = line.substr(0, eq);
    if (k == "X") r.x = v;
    if (k == "Y") r.y = v;
    if (k == "WIDTH") r.width = v;
    if (k == "HEIGHT") r.height = v;
  }
  return r;
}

void Click(unsigned long window, int x, int y, int button) {
  Rect r = Geometry(window);
  Run("xdotool mousemove " + std::to_string(r.x + x) + " " + std::to_string(r.y + y) + " sleep 0.15 click " +
      std::to_string(button));
  Pause(250);
}

void DoubleClick(unsigned long window, int x, int y) {
  Rect r = Geometry(window);
  Run("xdotool mousemove " + std::to_string(r.x + x) + " " + std::to_string(r.y + y) +
      " sleep 0.15 click --repeat 2 --delay 80 1");
  Pause(250);
}

void MoveTo(int x, int y) { Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)); }

void Glide(int x, int y, int dx, int dy) {
  for (int step = 1; step <= 10; ++step) {
    MoveTo(x + step * dx / 10, y + step * dy / 10);
    Pause(30);
  }
}

void LeftDrag(int x, int y, int dx, int dy) {
  MoveTo(x, y);
  Run("xdotool mousedown 1");
  Pause(200);
  Glide(x, y, dx, dy);
  Run("xdotool mouseup 1");
}

void Type(const std::string& utf8) {
  Run("xdotool type --delay 40 " + Quote(utf8));
  Pause(200);
}

void Key(const std::string& keys) {
  Run("xdotool key " + keys);
  Pause(250);
}

std::string Screenshot(const std::string& name) {
  std::string dir = Env("ASSISTANT_SCREENSHOT_DIR", "/tmp");
  fs::create_directories(dir);
  std::string path = dir + "/" + name + ".png";
  Run("import -window root " + Quote(path) + " 2>/dev/null");
  return path;
}

test::DecodedPicture ScreenshotPixels(const std::string& name) {
  const std::string png = test::Get(Screenshot(name));
  return test::DecodePicture(std::vector<std::uint8_t>(png.begin(), png.end()));
}

std::vector<test::Argb> WindowArea(unsigned long window, const Rect& area, const std::string& name) {
  const test::DecodedPicture screen = ScreenshotPixels(name);
  const Rect at = Geometry(window);
  std::vector<test::Argb> pixels;
  for (int y = at.y + area.y; y < at.y + area.y + area.height; ++y)
    for (int x = at.x + area.x; x < at.x + area.x + area.width; ++x)
      pixels.push_back(x >= 0 && y >= 0 && x < screen.width && y < screen.height ? screen.At(x, y) : 0);
  return pixels;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WindowShown(const std::string& title) {
  return !Run("xdotool search --onlyvisible --name " + Quote("^" + title + "$") + " 2>/dev/null").empty();
}

// Qt maps its pop-ups (menus, a combo box's list) override-redirect, without
// the type the frameless tray icon and the balloon tip carry.
bool MenuShown() {
  return !Run("for w in $(xdotool search --onlyvisible --class '^assistant$' 2>/dev/null); do"
              " xwininfo -id \"$w\" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue;"
              " case \"$(xprop -id \"$w\" _NET_WM_WINDOW_TYPE 2>/dev/null)\" in"
              " *_MENU*|*_COMBO*) echo \"$w\";; *_TOOLTIP*|*_OVERRIDE*) ;; *) echo \"$w\";; esac; done")
              .empty();
}

unsigned long TrayIcon() {
  std::istringstream ids(Run("xdotool search --class '^assistant$' 2>/dev/null"));
  for (std::string id; ids >> id;) {
    const Rect r = Geometry(std::stoul(id));
    if (r.width > 0 && r.width <= 64 && r.height <= 64 && r.y < 64) return std::stoul(id);
  }
  return 0;
}

bool WaitAt(unsigned long window, int x, int y, int ms) {
  return WaitUntil([&] {
    const Rect r = Geometry(window);
    return r.x == x && r.y == y;
  }, ms);
}

std::vector<test::Argb> WaitSettled(const std::function<std::vector<test::Argb>()>& look,
                                    const std::function<bool(const std::vector<test::Argb>&)>& fits, int ms) {
  std::vector<test::Argb> last, now;
  const bool settled = WaitUntil([&] {
    now = look();
    const bool painted = std::any_of(now.begin(), now.end(), [](test::Argb p) { return (p & 0xFFFFFF) != 0; });
    const bool same = painted && (!fits || fits(now)) && now == last;
    last = now;
    return same;
  }, ms);
  return settled ? now : std::vector<test::Argb>{};
}

std::vector<test::Argb> SettledPage(unsigned long main, const std::string& name,
                                    const std::function<bool(const std::vector<test::Argb>&)>& fits) {
  return WaitSettled([&] { return WindowArea(main, kPageArea, name); }, fits);
}

std::string Artwork(const std::string& name) { return test::Get(BuiltDir() + "/../artwork/" + name); }

}  // namespace e2e
