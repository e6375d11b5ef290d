#include "tests/support/trace_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test {

TraceCapture::TraceCapture() { setenv("ASSISTANT_TRACE", dir_.File("trace").c_str(), 1); }

std::string TraceCapture::All() const {
  std::ifstream in(dir_.File("trace"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string StandardErrorOf(const std::function<void()>& work) {
  TempDir dir;
  const std::string path = dir.File("stderr");
  std::fflush(stderr);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(file);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test
