#include "config.h"

#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/paths.h"

namespace {
constexpr unsigned kHidden = 0x2;
// Only these bits can be set on a file: read-only, hidden, system, archive.
constexpr unsigned kSettableAttributes = 0x1 | 0x2 | 0x4 | 0x20;
}  // namespace

rt::Text ConfigPath() { return rt::ProgramDir() + "/lvconfig.ini"; }

void WriteDefaultConfig() {
  rt::WriteIni(ConfigPath(), "Lumvale helper", "skin", "skin_a");
  rt::SetFileAttributes(ConfigPath(), kHidden & kSettableAttributes);
}

void SaveAccount() {
  // Both keys wait for other writers once, not once each.
  rt::IniWriters turn(ConfigPath());
  rt::WriteIni(ConfigPath(), "sign up", "ID", UserNickname);
  rt::ProcessPendingMessages();
  rt::WriteIni(ConfigPath(), "sign up", "TX", rt::ProgramDir() + "/portrait.png");
}
