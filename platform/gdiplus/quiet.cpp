#include "platform/gdiplus/quiet.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/runtime/trace.h"

namespace gdiplus {
namespace {

// The standard error is one for the process: one call at a time moves it.
std::mutex lock;

constexpr std::size_t kMostTraced = 16 << 10;

// Runs in a destructor: nothing may leave it.
void TraceCaptured(int capture) try {
  std::string text(kMostTraced, '\0');
  const ssize_t n = pread(capture, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) rt::Trace("picture libgdiplus: " + text.substr(start, end - start));
    start = end + 1;
  }
} catch (...) {
}

}  // namespace

QuietStandardError::QuietStandardError() : hold_(lock) {
  std::fflush(stderr);
  capture_ = memfd_create("gdiplus-messages", MFD_CLOEXEC);
  if (capture_ < 0) return;
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(capture_, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
}

QuietStandardError::~QuietStandardError() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    TraceCaptured(capture_);
  }
  if (capture_ >= 0) close(capture_);
}

}  // namespace gdiplus
