#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace rt {

namespace {
const char* TracePath() {
  static const char* path = std::getenv("ASSISTANT_TRACE");
  return path && *path ? path : nullptr;
}
}  // namespace

bool Tracing() { return TracePath() != nullptr; }

void Trace(const std::string& utf8Line) {
  const char* path = TracePath();
  if (!path) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", utf8Line.c_str());
    std::fclose(f);
  }
}

}  // namespace rt
