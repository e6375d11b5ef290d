#include "tests/support/sni_host.h"

#include "tests/support/e2e.h"
#include "tests/support/wait.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace test_support {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stubs are built next to the test programs.
std::string StubPath(const std::string& name) {
  char exe[4096] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

SniHost::SniHost() {
  std::istringstream started(e2e::Run("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null"));
  std::getline(started, address_);
  started >> busPid_;
  if (address_.empty() || busPid_ <= 0) return;

  std::string exe = StubPath("sni_watcher_stub"), log = dir_.File("items");
  std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + address_;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.push_back(*e);
  env.push_back(bus.data());
  env.push_back(nullptr);
  char* argv[] = {exe.data(), log.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()) != 0) return;
  if (test::WaitUntil([&] { return access(log.c_str(), F_OK) == 0; }, 5000, 50)) {
    watcher_ = pid;
  } else {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

SniHost::~SniHost() {
  if (watcher_ > 0) {
    kill(watcher_, SIGTERM);
    waitpid(watcher_, nullptr, 0);
  }
  if (busPid_ > 0) kill(busPid_, SIGTERM);
}

std::string SniHost::WaitItem(const std::string& previous, int ms) const {
  std::string last;
  const bool changed = test::WaitUntil([&] {
    std::string items = ReadAll(dir_.File("items"));
    if (items.empty()) return false;
    items.pop_back();
    last = items.substr(items.rfind('\n') + 1);
    return last != previous;
  }, ms, 50);
  return changed ? last : std::string();
}

std::string SniHost::Gdbus(const std::string& arguments) const {
  return e2e::Run("DBUS_SESSION_BUS_ADDRESS='" + address_ + "' gdbus " + arguments + " 2>/dev/null");
}

std::string SniHost::ItemProperty(const std::string& item, const std::string& name) const {
  return Gdbus("call --session --dest '" + item +
               "' --object-path /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get "
               "org.kde.StatusNotifierItem " + name);
}

bool SniHost::ItemCall(const std::string& item, const std::string& method, int times) const {
  return e2e::Run("DBUS_SESSION_BUS_ADDRESS='" + address_ + "' '" + StubPath("sni_item_caller") + "' '" + item +
                  "' " + method + " " + std::to_string(times) + " && echo answered") == "answered";
}

bool SniHost::HasOwner(const std::string& name) const {
  return Gdbus("call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
               "org.freedesktop.DBus.NameHasOwner '" + name + "'") == "(true,)";
}

}  // namespace test_support
