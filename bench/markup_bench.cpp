// Time and peak memory of one message's markup made to stand alone, for the
// shapes an answer can take (bench/markup_shapes.h) at 64 KB, 512 KB and
// the reply cap of 4 MB. Each case runs in a child process of its own
// (bench/child_run.h).
// Run: bench/markup_bench [name part [seconds allowed a case]]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/child_run.h"
#include "bench/markup_shapes.h"
#include "platform/markup/fragment.h"

namespace {

using Clock = std::chrono::steady_clock;

void RunInChild(const bench::Shape& shape, std::size_t bytes, unsigned limitSeconds) {
  const std::string in = shape.make(bytes);
  const bench::ChildRun child = bench::RunInChild(
      [&] {
        const auto start = Clock::now();
        const std::string out = markup::StandAloneFragment(in);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        char line[128];
        std::snprintf(line, sizeof line, "%8.3f s  out %7zu KB", seconds, out.size() >> 10);
        return std::string(line);
      },
      limitSeconds);
  std::string found = child.found;
  if (WIFSIGNALED(child.status))
    found = WTERMSIG(child.status) == SIGALRM ? "over " + std::to_string(limitSeconds) + " s"
                                              : std::string("ended by ") + strsignal(WTERMSIG(child.status));
  std::printf("%-36s %7zu KB  %-28s peak %5ld MB\n", shape.name, in.size() >> 10, found.c_str(), child.peakMb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned limit = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 30;
  for (std::size_t bytes : {std::size_t{64} << 10, std::size_t{512} << 10, std::size_t{4} << 20}) {
    for (const bench::Shape& shape : bench::Shapes()) {
      if (argc > 1 && std::strstr(shape.name, argv[1]) == nullptr) continue;
      RunInChild(shape, bytes, limit);
    }
  }
}
