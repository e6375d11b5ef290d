#include "config.h"

#include <future>
#include <thread>
#include <utility>

#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/paths.h"

namespace {
constexpr unsigned kHidden = 0x2;
// Only these bits can be set on a file: read-only, hidden, system, archive.
constexpr unsigned kSettableAttributes = 0x1 | 0x2 | 0x4 | 0x20;

// The first-run write started at start-up, while it may be under way.
std::shared_future<void> firstRun;
}  // namespace

rt::Text ConfigPath() { return rt::ProgramDir() + "/lvconfig.ini"; }

void WriteDefaultConfig() {
  if (rt::WriteIni(ConfigPath(), "Lumvale helper", "skin", "skin_a"))
    rt::SetFileAttributes(ConfigPath(), kHidden & kSettableAttributes);
}

void StartDefaultConfig() {
  std::promise<void> written;
  firstRun = written.get_future().share();
  std::thread([written = std::move(written)]() mutable {
    WriteDefaultConfig();
    written.set_value();
  }).detach();
}

void AwaitDefaultConfig() {
  const std::shared_future<void> pending = firstRun;
  if (pending.valid()) rt::RunWhileProcessing([&] { pending.wait(); });
}

bool SaveAccount() {
  AwaitDefaultConfig();
  // Both keys wait for other writers once, not once each.
  rt::IniWriters turn(ConfigPath());
  const bool id = rt::WriteIni(ConfigPath(), "sign up", "ID", UserNickname);
  rt::ProcessPendingMessages();
  const bool tx = rt::WriteIni(ConfigPath(), "sign up", "TX", rt::ProgramDir() + "/portrait.png");
  return id && tx;
}

bool WriteConfig(const rt::Text& section, const rt::Text& key, const rt::Text& value) {
  AwaitDefaultConfig();
  return rt::WriteIni(ConfigPath(), section, key, value);
}
