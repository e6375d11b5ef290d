// libgdiplus reports a damaged picture through libpng's default handlers,
// which print to the standard error, and nothing can be set on its decoders.
// For the length of one call the standard error goes to a scratch file, whose
// lines then go to the trace (which keeps them only when asked to).
#pragma once
#include <mutex>

namespace gdiplus {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  std::unique_lock<std::mutex> hold_;
  int capture_ = -1, saved_ = -1;
};

}  // namespace gdiplus
