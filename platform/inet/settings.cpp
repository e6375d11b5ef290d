#include <mutex>

#include "platform/inet/inet.h"

namespace inet {
namespace {

std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

Settings& Current() {
  static Settings settings;
  return settings;
}

}  // namespace

void SetSettings(const Settings& settings) {
  std::lock_guard lock(SettingsMutex());
  Current() = settings;
}

Settings CurrentSettings() {
  std::lock_guard lock(SettingsMutex());
  return Current();
}

}  // namespace inet
