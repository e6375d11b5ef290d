// Measures the engine on one tree: index build, memory, restart from the
// saved database, and queries through the SDK as the assistant makes them
// (query, count, first rows), in every sort order.
// Usage: engine_bench <root> <query>...
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/database.h"
#include "engine/sdk.h"
#include "engine/utf.h"
#include "engine/walk.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

pid_t Spawn(const std::string& root, const std::string& socket, const std::string& db) {
  std::vector<std::string> env = {"ASSISTANT_ENGINE_ROOT=" + root, "ASSISTANT_ENGINE_SOCKET=" + socket,
                                  "ASSISTANT_ENGINE_DB=" + db};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = std::string(PROGRAM_DIR) + "/main.dll", arg = "-startup";
  char* argv[] = {exe.data(), arg.data(), nullptr};
  pid_t pid = -1;
  posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
  return pid;
}

double WaitLoaded(Clock::time_point start) {
  while (!Everything_IsDBLoaded()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return Ms(start, Clock::now());
}

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void Stop(pid_t pid) {
  Everything_Exit();
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s root query...\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  std::string socket = "/tmp/engine-bench-" + std::to_string(getpid()) + ".sock";
  std::string db = "/tmp/engine-bench-" + std::to_string(getpid()) + ".db";
  setenv("ASSISTANT_ENGINE_SOCKET", socket.c_str(), 1);

  // In process: the walk with sizes, then the name and path ranks.
  std::vector<double> builds;
  engine::Index index;
  for (int run = 0; run < 3; ++run) {
    engine::Index fresh;
    auto t0 = Clock::now();
    engine::WalkInto(fresh, {{root, root, engine::kNone}}, true);
    fresh.Rank();
    builds.push_back(Ms(t0, Clock::now()));
    index = std::move(fresh);
  }
  uint32_t files = 0;
  for (uint32_t id = 0; id < index.Count(); ++id) files += !(index.flags[id] & engine::kFolder);
  std::printf("tree %s: %u entries, %u files\n", root.c_str(), index.Count(), files);
  std::printf("index build (walk + sizes + ranks), in process: median %.0f ms of 3\n", Percentile(builds, 0.5));

  // The engine program: start without a database (walk), then with one.
  auto t0 = Clock::now();
  pid_t pid = Spawn(root, socket, db);
  std::printf("engine start to ready, no database: %.0f ms\n", WaitLoaded(t0));
  std::printf("engine memory: %ld KB resident, %.1f bytes per file\n", RssKb(pid), RssKb(pid) * 1024.0 / files);
  Everything_SaveDB();
  Stop(pid);
  std::vector<double> restarts;
  long rss_loaded = 0;
  for (int run = 0; run < 3; ++run) {
    t0 = Clock::now();
    pid = Spawn(root, socket, db);
    restarts.push_back(WaitLoaded(t0));
    rss_loaded = RssKb(pid);
    if (run < 2) Stop(pid);
  }
  std::printf("engine restart from the saved database to ready: median %.0f ms of 3 (%.1f bytes per file)\n",
              Percentile(restarts, 0.5), rss_loaded * 1024.0 / files);

  std::printf("\n%-12s %-9s %8s %9s %9s\n", "query", "sort", "results", "p50 ms", "p90 ms");
  const char* sorts[] = {"", "name+", "name-", "path+", "path-", "size+", "size-"};
  for (int q = 2; q < argc; ++q) {
    std::u16string text = engine::Utf8ToUtf16(argv[q]);
    for (uint32_t sort = 1; sort <= 6; ++sort) {
      std::vector<double> times;
      uint32_t n = 0;
      for (int run = 0; run < 15; ++run) {
        auto a = Clock::now();
        Everything_SetSort(sort);
        Everything_SetMax(400000);
        Everything_SetSearchW(text.c_str());
        Everything_SetRequestFlags(283);
        Everything_QueryW(1);
        n = Everything_GetNumResults();
        // The rows a list shows first.
        char16_t buf[512];
        int64_t size;
        for (uint32_t i = 0; i < std::min(n, 30u); ++i) {
          Everything_GetResultFullPathNameW(i, buf, 512);
          Everything_GetResultSize(i, &size);
          Everything_GetResultPathW(i);
          Everything_GetResultExtensionW(i);
        }
        times.push_back(Ms(a, Clock::now()));
      }
      std::printf("%-12s %-9s %8u %9.2f %9.2f\n", argv[q], sorts[sort], n, Percentile(times, 0.5),
                  Percentile(times, 0.9));
    }
  }
  Stop(pid);
  unlink(db.c_str());
  return 0;
}
