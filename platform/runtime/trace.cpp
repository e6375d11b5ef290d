#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace rt {

bool Tracing() {
  const char* path = std::getenv("ASSISTANT_TRACE");
  return path && *path;
}

void Trace(const std::string& utf8Line) {
  static const char* path = std::getenv("ASSISTANT_TRACE");
  if (!path || !*path) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", utf8Line.c_str());
    std::fclose(f);
  }
}

}  // namespace rt
