#include "fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace rt {
namespace {
std::atomic<FatalHandler> handler{nullptr};
}

void SetFatalHandler(FatalHandler h) { handler.store(h); }

void FatalError(const std::string& message) {
  if (FatalHandler h = handler.load()) h(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  _exit(1);
}

}  // namespace rt
