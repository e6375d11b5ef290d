// Measures the engine on one tree: index build, memory, restart from the
// saved database, and queries through the SDK as the assistant makes them
// (query, count, first rows), in every sort order, one right after another
// and after a pause; and checks every query's results in every order
// against the plain search and sort.
// Usage: engine_bench <root> <query>...
#include <cstdio>

#include "bench/bench_util.h"
#include "engine/query.h"
#include "engine/walk.h"
#include "tests/engine/plain_order.h"

using namespace bench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s root query...\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  std::string socket = "/tmp/engine-bench-" + std::to_string(getpid()) + ".sock";
  std::string db = "/tmp/engine-bench-" + std::to_string(getpid()) + ".db";
  setenv("ASSISTANT_ENGINE_SOCKET", socket.c_str(), 1);

  // In process: the walk with sizes, then the name and path orders.
  std::vector<double> builds;
  engine::Index index;
  for (int run = 0; run < 3; ++run) {
    engine::Index fresh;
    auto t0 = Clock::now();
    engine::WalkInto(fresh, {{root, root, true}}, true);
    fresh.Order();
    builds.push_back(Ms(t0, Clock::now()));
    index = std::move(fresh);
  }
  uint32_t files = 0;
  for (uint32_t id = 0; id < index.Count(); ++id) files += !(index.flags[id] & engine::kFolder);
  std::printf("tree %s: %u entries, %u files\n", root.c_str(), index.Count(), files);
  std::printf("index build (walk + sizes + orders), in process: median %.0f ms of 3\n", Percentile(builds, 0.5));
  // The results, all of them up to the assistant's 400 000, against the plain way.
  engine::QueryBuffers buffers;
  for (int q = 2; q < argc; ++q) {
    std::vector<std::string> words;
    engine::ParseQuery(argv[q], words);
    engine::Search(index, words, buffers.hits);
    int exact = 0;
    for (uint32_t sort = 1; sort <= 6; ++sort) {
      std::vector<uint32_t> got, want = enginetest::PlainResults(index, words, sort);
      engine::SortResults(index, sort, 400000, buffers, got);
      want.resize(std::min<size_t>(want.size(), 400000));
      exact += got == want;
    }
    std::printf("%s: exact in %d of 6 orders\n", argv[q], exact);
  }

  // The engine program: start without a database (walk), then with one.
  auto t0 = Clock::now();
  pid_t pid = Spawn(root, socket, db);
  std::printf("engine start to ready, no database: %.0f ms\n", WaitLoaded(t0));
  // Memory once the compare that follows a walk is over.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  long rss = RssKb(pid);
  std::printf("engine memory: %ld KB resident, %.1f bytes per file, %.1f per entry\n", rss, rss * 1024.0 / files,
              rss * 1024.0 / index.Count());
  Everything_SaveDB();
  Stop(pid);
  std::vector<double> restarts;
  long rss_loaded = 0;
  for (int run = 0; run < 3; ++run) {
    t0 = Clock::now();
    pid = Spawn(root, socket, db);
    restarts.push_back(WaitLoaded(t0));
    if (run < 2) Stop(pid);
  }
  // After a load every folder is compared with the disk in the background;
  // memory and queries are measured after it.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  rss_loaded = RssKb(pid);
  std::printf("engine restart from the saved database to ready: median %.0f ms of 3 (%.1f bytes per file, %.1f per entry)\n",
              Percentile(restarts, 0.5), rss_loaded * 1024.0 / files, rss_loaded * 1024.0 / index.Count());

  std::printf("\n%-12s %-9s %8s %9s %9s %16s\n", "query", "sort", "results", "p50 ms", "p90 ms", "after 50 ms p50");
  const char* sorts[] = {"", "name+", "name-", "path+", "path-", "size+", "size-"};
  for (int q = 2; q < argc; ++q) {
    std::u16string text = engine::Utf8ToUtf16(argv[q]);
    for (uint32_t sort = 1; sort <= 6; ++sort) {
      std::vector<double> times, paused;
      uint32_t n = 0;
      for (int run = 0; run < 22; ++run) {
        // Then as a user types: the engine's threads have gone to sleep.
        if (run >= 15) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto a = Clock::now();
        n = Query(text, sort);
        // The rows a list shows first.
        char16_t buf[512];
        int64_t size;
        for (uint32_t i = 0; i < std::min(n, 30u); ++i) {
          Everything_GetResultFullPathNameW(i, buf, 512);
          Everything_GetResultSize(i, &size);
          Everything_GetResultPathW(i);
          Everything_GetResultExtensionW(i);
        }
        (run < 15 ? times : paused).push_back(Ms(a, Clock::now()));
      }
      std::printf("%-12s %-9s %8u %9.2f %9.2f %16.2f\n", argv[q], sorts[sort], n, Percentile(times, 0.5),
                  Percentile(times, 0.9), Percentile(paused, 0.5));
    }
  }
  Stop(pid);
  unlink(db.c_str());
  return 0;
}
