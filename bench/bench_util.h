#pragma once
// What the benchmark programs share: timing, the engine program started as
// the assistant starts it, and the SDK query the assistant makes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdk.h"
#include "engine/utf.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

inline pid_t Spawn(const std::string& root, const std::string& socket, const std::string& db,
                   const std::string& watch = "") {
  std::vector<std::string> env = {"ASSISTANT_ENGINE_ROOT=" + root, "ASSISTANT_ENGINE_SOCKET=" + socket,
                                  "ASSISTANT_ENGINE_DB=" + db, "ASSISTANT_ENGINE_WATCH=" + watch};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // BENCH_ENGINE: another build's engine program, to measure it beside this one.
  const char* other = std::getenv("BENCH_ENGINE");
  std::string exe = other ? other : std::string(PROGRAM_DIR) + "/main.dll", arg = "-startup";
  char* argv[] = {exe.data(), arg.data(), nullptr};
  pid_t pid = -1;
  posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
  return pid;
}

inline double WaitLoaded(Clock::time_point start) {
  while (!Everything_IsDBLoaded()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return Ms(start, Clock::now());
}

inline void Stop(pid_t pid) {
  Everything_Exit();
  waitpid(pid, nullptr, 0);
}

inline long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The assistant's query: sort, at most 400 000 results, the request flags it uses.
inline uint32_t Query(const std::u16string& text, uint32_t sort = 1) {
  Everything_SetSort(sort);
  Everything_SetMax(400000);
  Everything_SetSearchW(text.c_str());
  Everything_SetRequestFlags(283);
  Everything_QueryW(1);
  return Everything_GetNumResults();
}

inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace bench
