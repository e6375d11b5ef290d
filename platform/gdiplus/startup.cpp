#include "platform/gdiplus/startup.h"

#include <cstdint>
#include <mutex>

#include "platform/gdiplus/flat.h"

namespace gdiplus {
namespace {

struct StartupInput {
  UINT version;
  void* debugEventCallback;
  BOOL suppressBackgroundThread;
  BOOL suppressExternalCodecs;
};
struct StartupOutput {
  void* notificationHook;
  void* notificationUnhook;
};

GDIPLUS_FLAT(GdiplusStartup, std::uintptr_t*, const StartupInput*, StartupOutput*);
inline rt::DllFunction<void(std::uintptr_t)> GdiplusShutdown{kLibrary, "GdiplusShutdown"};

std::mutex lock;
bool running = false;
std::uintptr_t token = 0;

}  // namespace

bool Startup() {
  std::lock_guard<std::mutex> guard(lock);
  if (running) return true;
  StartupInput input{1, nullptr, 0, 0};
  StartupOutput output{};
  token = 0;
  running = GdiplusStartup(&token, &input, &output) == kOk;
  return running;
}

void Shutdown() {
  std::lock_guard<std::mutex> guard(lock);
  if (!running) return;
  GdiplusShutdown(token);
  running = false;
}

}  // namespace gdiplus
