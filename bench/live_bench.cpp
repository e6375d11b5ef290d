// Measures live updates on one tree: the engine program started as the
// assistant starts it, changes made on disk, and what queries through the
// SDK see (how soon a change shows, query round trips during churn, a burst
// of creations, the processor time churn costs); then the engine in process
// for what only it knows (the longest time queries were locked out).
// Usage: live_bench <root> <selective query> [watcher: fanotify, inotify, poll, best] [part ...]
// (parts: visibility pause churn burst flood lost links linkcost inprocess moves; all by default)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>

#include "bench/bench_util.h"
#include "engine/engine.h"

using namespace bench;

namespace {

constexpr int kChurnPerSecond = 10;

// Processor time in ms of a process, or of one of its threads.
double CpuMs(const std::string& stat_path) {
  std::ifstream in(stat_path);
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += line[i];
    }
  }
  // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
  if (fields.size() < 13) return 0;
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * 1000.0 / sysconf(_SC_CLK_TCK);
}

std::string WriterStat(pid_t pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  std::string found;
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    std::ifstream comm(dir + "/" + e->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "engine-writer") found = dir + "/" + e->d_name + "/stat";
  }
  if (d) closedir(d);
  return found;
}

void Touch(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

// Some folders of the tree to make changes in.
std::vector<std::string> ChurnFolders(const std::string& root) {
  std::vector<std::string> out;
  DIR* d = opendir(root.c_str());
  while (struct dirent* e = d ? readdir(d) : nullptr)
    if (e->d_type == DT_DIR && e->d_name[0] != '.' && out.size() < 10) out.push_back(root + "/" + e->d_name);
  if (d) closedir(d);
  if (out.empty()) out.push_back(root);
  return out;
}

// A file made, then removed, in turn, kChurnPerSecond changes a second,
// until stop; returns the changes made.
int Churn(const std::vector<std::string>& folders, const std::string& tag, std::atomic<bool>& stop) {
  auto next = Clock::now();
  int changes = 0;
  std::string last;
  while (!stop) {
    if (last.empty()) {
      last = folders[changes % folders.size()] + "/" + tag + " " + std::to_string(changes) + ".tmp";
      Touch(last);
    } else {
      unlink(last.c_str());
      last.clear();
    }
    ++changes;
    next += std::chrono::milliseconds(1000 / kChurnPerSecond);
    std::this_thread::sleep_until(next);
  }
  if (!last.empty()) unlink(last.c_str());
  return changes;
}

struct Rounds {
  std::vector<double> ms;
  void Print(const char* what) const {
    std::printf("%-44s %6zu queries, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what, ms.size(), Percentile(ms, 0.5),
                Percentile(ms, 0.99), Percentile(ms, 1.0));
  }
};

// Selective queries one after another until stop.
void Ask(const std::u16string& query, std::atomic<bool>& stop, Rounds& out) {
  while (!stop) {
    auto a = Clock::now();
    Query(query);
    out.ms.push_back(Ms(a, Clock::now()));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Time until the count of query becomes want (or 10 s, reported as such).
double Until(const std::u16string& query, uint32_t want, Clock::time_point since, int poll_ms) {
  auto give_up = Clock::now() + std::chrono::seconds(10);
  while (Query(query) != want && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  return Ms(since, Clock::now());
}

// Until done (polled every millisecond, up to give_up_s): the ms since since.
double UntilTrue(const std::function<bool()>& done, Clock::time_point since, int give_up_s) {
  auto give_up = Clock::now() + std::chrono::seconds(give_up_s);
  while (!done() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Ms(since, Clock::now());
}

// While going: a file made in the root, how soon it shows, and it removed,
// every gap_ms.
std::vector<double> ShownWhile(const std::string& root, const std::string& word, const std::function<bool()>& going,
                               int gap_ms) {
  std::vector<double> shown;
  for (int i = 0; going(); ++i) {
    std::string name = word + std::to_string(i);
    auto t = Clock::now();
    Touch(root + "/" + name);
    shown.push_back(Until(engine::Utf8ToUtf16(name), 1, t, 1));
    unlink((root + "/" + name).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
  }
  return shown;
}

void Visibility(const std::string& root, const std::string& tag) {
  std::vector<double> shown, gone;
  for (int i = 0; i < 40; ++i) {
    std::string name = tag + "v" + std::to_string(i);
    std::string path = root + "/" + name + ".txt";
    std::u16string query = engine::Utf8ToUtf16(name);
    auto t = Clock::now();
    Touch(path);
    shown.push_back(Until(query, 1, t, 1));
    t = Clock::now();
    unlink(path.c_str());
    gone.push_back(Until(query, 0, t, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  std::printf("file made, visible after: p50 %.1f ms, max %.1f ms (40 files)\n", Percentile(shown, 0.5),
              Percentile(shown, 1.0));
  std::printf("file removed, gone after: p50 %.1f ms, max %.1f ms\n", Percentile(gone, 0.5), Percentile(gone, 1.0));
}

void ChurnCost(pid_t pid, const std::string& root, const std::string& tag, const std::u16string& selective) {
  std::string stat = "/proc/" + std::to_string(pid) + "/stat", writer = WriterStat(pid);
  auto window = [&](bool churn, int seconds, Rounds& rounds) {
    std::atomic<bool> stop{false};
    int changes = 0;
    double cpu = CpuMs(stat), writer_cpu = CpuMs(writer);
    auto t = Clock::now();
    std::thread asker([&] { Ask(selective, stop, rounds); });
    std::thread churner([&] {
      if (churn) changes = Churn(ChurnFolders(root), tag + "c", stop);
    });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    churner.join();
    asker.join();
    double wall = Ms(t, Clock::now());
    std::printf("%s for %d s: engine processor time %.1f %% of one core (with the queries)", churn ? "churn" : "idle",
                seconds, 100.0 * (CpuMs(stat) - cpu) / wall);
    if (churn) std::printf(", writer %.2f ms per change (%d changes)", (CpuMs(writer) - writer_cpu) / changes, changes);
    std::printf("\n");
  };
  Rounds idle, busy;
  window(false, 10, idle);
  window(true, 30, busy);
  idle.Print("selective query round trip, idle:");
  busy.Print("selective query round trip, 10 changes/s:");
  // The processor cost of the churn alone, without queries running.
  std::atomic<bool> stop{false};
  double cpu = CpuMs(stat);
  auto t = Clock::now();
  std::thread churner([&] { Churn(ChurnFolders(root), tag + "d", stop); });
  std::this_thread::sleep_for(std::chrono::seconds(30));
  stop = true;
  churner.join();
  std::printf("10 changes/s for 30 s, no queries: engine processor time %.2f %% of one core\n",
              100.0 * (CpuMs(stat) - cpu) / Ms(t, Clock::now()));
}

// A selective query asked after a pause (the engine's threads asleep, as
// when a user types), and the same back to back.
void AfterPause(const std::u16string& selective) {
  std::vector<double> paused, back_to_back;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto a = Clock::now();
    Query(selective);
    paused.push_back(Ms(a, Clock::now()));
    a = Clock::now();
    Query(selective);
    back_to_back.push_back(Ms(a, Clock::now()));
  }
  std::printf("selective query after a 50 ms pause: p50 %.2f ms, max %.2f ms; right after another: p50 %.2f ms, max %.2f ms\n",
              Percentile(paused, 0.5), Percentile(paused, 1.0), Percentile(back_to_back, 0.5),
              Percentile(back_to_back, 1.0));
}

// Eight threads make 60 000 files each beside the root (the same file
// system, so a file-system mark sees them too): the engine's processor time
// meanwhile, and how soon a file made in the root shows.
void OutsideFlood(pid_t pid, const std::string& root, const std::string& tag) {
  constexpr int kThreads = 8, kFiles = 60000;
  std::string outside = root + "-" + tag + "-flood";
  mkdir(outside.c_str(), 0755);
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  double cpu = CpuMs(stat);
  auto start = Clock::now();
  std::atomic<int> running{kThreads};
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t) {
    makers.emplace_back([&, t] {
      std::string dir = outside + "/" + std::to_string(t);
      mkdir(dir.c_str(), 0755);
      for (int i = 0; i < kFiles; ++i) Touch(dir + "/" + std::to_string(i));
      --running;
    });
  }
  std::vector<double> shown = ShownWhile(root, tag + "flood", [&] { return running > 0; }, 200);
  for (auto& t : makers) t.join();
  double wall = Ms(start, Clock::now());
  std::printf("%d threads making %d files each beside the root (%.0f ms): engine processor time %.0f ms;\n"
              "  a file made in the root meanwhile shows after p50 %.1f ms, max %.1f ms (%zu files)\n",
              kThreads, kFiles, wall, CpuMs(stat) - cpu, Percentile(shown, 0.5), Percentile(shown, 1.0), shown.size());
  std::system(("rm -rf '" + outside + "'").c_str());
}

// Events lost: the engine stopped (SIGSTOP) while 40 000 files are made
// in one folder of the root, far more than the kernel queues; then how
// soon they show once it runs again, and its processor time over the
// next 20 s (the catching up that losing events costs).
void Lost(pid_t pid, const std::string& root, const std::string& tag) {
  constexpr int kFiles = 40000;
  std::string dir = root + "/" + tag + " lost";
  mkdir(dir.c_str(), 0755);
  std::u16string folder = engine::Utf8ToUtf16(tag + " lost");
  Until(folder, 1, Clock::now(), 5);
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  kill(pid, SIGSTOP);
  std::string word = tag + "l";
  for (int i = 0; i < kFiles; ++i) Touch(dir + "/" + word + " " + std::to_string(i));
  double cpu = CpuMs(stat);
  auto resumed = Clock::now();
  kill(pid, SIGCONT);
  double visible = Until(engine::Utf8ToUtf16(word), kFiles, resumed, 10);
  std::this_thread::sleep_for(std::chrono::seconds(20) - (Clock::now() - resumed));
  std::printf("%d files made while the engine was stopped (events lost): all visible %.0f ms after it ran again;\n"
              "  engine processor time over the next 20 s: %.0f ms\n",
              kFiles, visible, CpuMs(stat) - cpu);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A second name made for an indexed file in another folder, then the file
// grown through that name: how soon the first name shows the new size (its
// names are looked for among the files with its inode's hash).
void Links(const std::string& root, const std::string& tag) {
  std::vector<std::string> folders = ChurnFolders(root);
  std::vector<double> shown;
  auto size_of = [](const std::u16string& query) {
    int64_t size = -1;
    if (Query(query) == 1) Everything_GetResultSize(0, &size);
    return size;
  };
  for (int i = 0; i < 20; ++i) {
    std::string first = folders[i % folders.size()] + "/" + tag + "l" + std::to_string(i) + ".bin";
    std::string second = folders[(i + 1) % folders.size()] + "/" + tag + "k" + std::to_string(i) + ".bin";
    std::u16string query = engine::Utf8ToUtf16(tag + "l" + std::to_string(i) + ".bin");
    std::ofstream(first) << std::string(100, 'x');
    auto give_up = Clock::now() + std::chrono::seconds(10);
    while (size_of(query) != 100 && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto t = Clock::now();
    link(first.c_str(), second.c_str());
    std::ofstream(second, std::ios::app) << std::string(100, 'x');
    give_up = Clock::now() + std::chrono::seconds(10);
    while (size_of(query) != 200 && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shown.push_back(Ms(t, Clock::now()));
    unlink(first.c_str());
    unlink(second.c_str());
  }
  std::printf("a file linked into another folder and grown through the new name: the first name's new size\n"
              "  after p50 %.1f ms, max %.1f ms (20 files; 10 s means never)\n",
              Percentile(shown, 0.5), Percentile(shown, 1.0));
}

// Files of the tree (made with one name), one from each of the first
// subfolders of the top folders, as (path, the id that names it alone).
std::vector<std::pair<std::string, std::string>> TreeFiles(const std::string& root, size_t count) {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> tops = ChurnFolders(root);
  for (size_t t = 0; out.size() < count && t < tops.size() * 40; ++t) {
    std::string top = tops[t % tops.size()];
    DIR* d = opendir(top.c_str());
    std::vector<std::string> subs;
    while (struct dirent* e = d ? readdir(d) : nullptr)
      if (e->d_type == DT_DIR && e->d_name[0] != '.') subs.push_back(top + "/" + e->d_name);
    if (d) closedir(d);
    std::sort(subs.begin(), subs.end());
    if (subs.size() <= t / tops.size()) continue;
    std::string sub = subs[t / tops.size()];
    DIR* s = opendir(sub.c_str());
    while (struct dirent* e = s ? readdir(s) : nullptr) {
      std::string name = e->d_name;
      size_t at = name.rfind('_');
      if (e->d_type != DT_REG || at == std::string::npos || name.size() < at + 8) continue;
      out.push_back({sub + "/" + name, name.substr(at, 8)});
      break;
    }
    if (s) closedir(s);
  }
  return out;
}

// What files with several names cost the engine (processor time from /proc,
// less what the same time costs it idle) and how soon every name shows a
// change: one new link of a file of the tree; 20 links 200 ms apart; 300
// files given a second name in a burst, then 7 bytes appended through each
// new name (until every first name shows its new size); and a copy made of
// links of ten top folders (100 000 files) beside the root, as backup tools
// make snapshots (its processor time, and how soon a file made in the root
// meanwhile shows).
void LinkCost(pid_t pid, const std::string& root, const std::string& tag) {
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  std::string seconds = root + "/" + tag + " seconds";
  mkdir(seconds.c_str(), 0755);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  auto cpu_over = [&](const std::function<void()>& work, int settle_ms) {
    double cpu = CpuMs(stat);
    auto t = Clock::now();
    work();
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    return std::make_pair(CpuMs(stat) - cpu, Ms(t, Clock::now()));
  };
  auto [idle_cpu, idle_ms] = cpu_over([] {}, 4000);
  double idle_per_ms = idle_cpu / idle_ms;
  std::vector<std::pair<std::string, std::string>> files = TreeFiles(root, 21);
  int made = 0;
  auto link_one = [&](const std::string& first) {
    link(first.c_str(), (seconds + "/" + tag + "k" + std::to_string(made++)).c_str());
  };
  auto [one_cpu, one_ms] = cpu_over([&] { link_one(files[0].first); }, 2000);
  auto [twenty_cpu, twenty_ms] = cpu_over([&] {
    for (int i = 1; i <= 20; ++i) {
      link_one(files[i].first);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }, 2000);
  // The first name shows what was written through the new one.
  std::ofstream(seconds + "/" + tag + "k0", std::ios::app) << "1234567";
  uint64_t first_size = 0;
  {
    struct stat st;
    if (::stat(files[0].first.c_str(), &st) == 0) first_size = st.st_size;
  }
  auto size_of = [](const std::u16string& query) {
    int64_t size = -1;
    if (Query(query) >= 1) Everything_GetResultSize(0, &size);
    return size;
  };
  double one_shown = UntilTrue([&] { return size_of(engine::Utf8ToUtf16(files[0].second)) == int64_t(first_size); },
                           Clock::now(), 10);
  std::printf("a file of the tree given a second name: engine processor time %.0f ms (%.0f ms less idle);\n"
              "  20 of them 200 ms apart: %.0f ms (%.0f less idle); a write through the new name shows under\n"
              "  the first after %.0f ms\n",
              one_cpu, one_cpu - idle_per_ms * one_ms, twenty_cpu, twenty_cpu - idle_per_ms * twenty_ms, one_shown);

  // A burst of 300 links to files made for it, then written through.
  std::string firsts = root + "/" + tag + " firsts";
  mkdir(firsts.c_str(), 0755);
  std::string first_word = tag + "f";
  for (int i = 0; i < 300; ++i) std::ofstream(firsts + "/" + first_word + std::to_string(i)) << "0123456789";
  Until(engine::Utf8ToUtf16(first_word), 300, Clock::now(), 10);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  double cpu = CpuMs(stat);
  auto start = Clock::now();
  for (int i = 0; i < 300; ++i)
    link((firsts + "/" + first_word + std::to_string(i)).c_str(), (seconds + "/" + tag + "b" + std::to_string(i)).c_str());
  for (int i = 0; i < 300; ++i) std::ofstream(seconds + "/" + tag + "b" + std::to_string(i), std::ios::app) << "1234567";
  auto written = Clock::now();
  uint32_t grown = 0, listed = 0;
  auto all_grown = [&] {
    listed = Query(engine::Utf8ToUtf16(first_word));
    grown = 0;
    for (uint32_t r = 0; r < listed; ++r) {
      int64_t size = 0;
      Everything_GetResultSize(r, &size);
      grown += size == 17;
    }
    return grown == 300;
  };
  double burst_shown = UntilTrue(all_grown, written, 60);
  // Past a few seconds the figure is the benchmark's own asking.
  std::printf("300 files given a second name in a burst (%.0f ms), then 7 bytes appended through each: every first\n"
              "  name shows its new size %.0f ms after the last write (60000: never; %u of %u then); engine processor\n"
              "  time until then %.0f ms\n",
              Ms(start, written), burst_shown, grown, listed, CpuMs(stat) - cpu);

  // A snapshot beside the root: ten top folders copied as links.
  std::string snapshot = root + "-" + tag + "-snapshot";
  mkdir(snapshot.c_str(), 0755);
  std::vector<std::string> tops;
  DIR* d = opendir(root.c_str());
  while (struct dirent* e = d ? readdir(d) : nullptr)
    if (e->d_type == DT_DIR && e->d_name[0] != '.' && !std::strstr(e->d_name, tag.c_str())) tops.push_back(root + "/" + e->d_name);
  if (d) closedir(d);
  std::sort(tops.begin(), tops.end());
  tops.resize(std::min<size_t>(tops.size(), 10));
  std::string command = "cp -al";
  for (const std::string& t : tops) command += " '" + t + "'";
  command += " '" + snapshot + "/'";
  cpu = CpuMs(stat);
  start = Clock::now();
  std::atomic<bool> copying{true};
  std::thread copier([&] {
    std::system(command.c_str());
    copying = false;
  });
  std::vector<double> shown = ShownWhile(root, tag + "snap", [&] { return copying.load(); }, 100);
  copier.join();
  double copy_ms = Ms(start, Clock::now());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double copy_cpu = CpuMs(stat) - cpu;
  std::printf("%zu top folders copied as links beside the root (%.0f ms): engine processor time %.0f ms (%.0f less idle);\n"
              "  a file made in the root meanwhile shows after p50 %.1f ms, max %.1f ms (%zu files)\n",
              tops.size(), copy_ms, copy_cpu, copy_cpu - idle_per_ms * (copy_ms + 2000), Percentile(shown, 0.5),
              Percentile(shown, 1.0), shown.size());
  std::system(("rm -rf '" + snapshot + "' '" + seconds + "' '" + firsts + "'").c_str());
}

void Burst(const std::string& root, const std::string& tag, int files) {
  std::string dir = root + "/" + tag + " burst";
  mkdir(dir.c_str(), 0755);
  std::u16string folder = engine::Utf8ToUtf16(tag + " burst");
  Until(folder, 1, Clock::now(), 5);
  std::string word = tag + "b";
  std::u16string query = engine::Utf8ToUtf16(word);
  auto start = Clock::now();
  for (int i = 0; i < files; ++i) Touch(dir + "/" + word + " " + std::to_string(i));
  auto last = Clock::now();
  double visible = Until(query, files, last, 10);
  uint32_t seen = Query(query);
  std::printf("burst of %d creations in one folder (%.0f ms to make): all visible %.0f ms after the last, %u of %d seen\n",
              files, Ms(start, last), visible, seen, files);
  for (int i = 0; i < files; ++i) unlink((dir + "/" + word + " " + std::to_string(i)).c_str());
  last = Clock::now();
  double gone = Until(query, 0, last, 10);
  std::printf("their removal: all gone %.0f ms after the last (%u left)\n", gone, Query(query));
  rmdir(dir.c_str());
}

// Selective queries to the engine in this process, one every 2 ms, until stop.
void AskInProcess(engine::Engine& engine, const std::string& selective, std::atomic<bool>& stop,
                  std::vector<double>& query_ms) {
  engine::Results results;
  while (!stop) {
    auto a = Clock::now();
    engine.Query(selective, 1, 400000, results);
    query_ms.push_back(Ms(a, Clock::now()));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A folder of 50 000 files moved into the root and out again, eight times
// (the removed entries pass the point where the engine drops them): how
// soon a file made right after each move shows, and one made as soon as
// that one shows (when what the move started, such as dropping removed
// entries, is under way), and the slowest selective query meanwhile (one
// every 2 ms).
void LargeMoves(engine::Engine& engine, const std::string& root, const std::string& tag, const std::string& selective) {
  constexpr int kFiles = 50000, kRounds = 8;
  std::string outside = root + "-" + tag + "-outside";  // beside the root: the same file system
  std::string away = outside + "/" + tag + " moved", inside = root + "/" + tag + " moved";
  mkdir(outside.c_str(), 0755);
  mkdir(away.c_str(), 0755);
  for (int i = 0; i < kFiles; ++i) Touch(away + "/" + tag + "f" + std::to_string(i));
  auto count = [&](const std::string& text) {
    engine::Results results;
    engine.Query(text, 1, 400000, results);
    return results.ids.size();
  };
  std::atomic<bool> stop{false};
  std::vector<double> query_ms, in_ms, out_ms, next_ms;
  std::thread asker([&] { AskInProcess(engine, selective, stop, query_ms); });
  for (int round = 0; round < kRounds; ++round) {
    for (bool into : {true, false}) {
      rename((into ? away : inside).c_str(), (into ? inside : away).c_str());
      for (int k = 0; k < 2; ++k) {
        std::string name = tag + "m" + std::to_string(round) + (into ? "in" : "out") + std::to_string(k);
        auto t = Clock::now();
        Touch(root + "/" + name);
        auto give_up = t + std::chrono::seconds(10);
        while (count(name) != 1 && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (k == 1 ? next_ms : into ? in_ms : out_ms).push_back(Ms(t, Clock::now()));
        unlink((root + "/" + name).c_str());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  stop = true;
  asker.join();
  std::printf("%d moves of a %d-file folder into the root and out: a file made right after shows after\n"
              "  p50 %.1f ms, max %.1f ms (in), p50 %.1f ms, max %.1f ms (out); the next one p50 %.1f ms, max %.1f ms;\n"
              "  selective query p50 %.3f ms, p99 %.3f ms, max %.3f ms (%zu queries); locked out at most %.3f ms\n",
              kRounds, kFiles, Percentile(in_ms, 0.5), Percentile(in_ms, 1.0), Percentile(out_ms, 0.5),
              Percentile(out_ms, 1.0), Percentile(next_ms, 0.5), Percentile(next_ms, 1.0), Percentile(query_ms, 0.5),
              Percentile(query_ms, 0.99), Percentile(query_ms, 1.0), query_ms.size(), engine.Stats().longest_hold_ns / 1e6);
  std::printf("  each move (in, next, out, next):");
  for (int round = 0; round < kRounds; ++round)
    std::printf(" %.0f/%.0f/%.0f/%.0f", in_ms[round], next_ms[2 * round], out_ms[round], next_ms[2 * round + 1]);
  std::printf(" ms\n");
  std::system(("rm -rf '" + outside + "'").c_str());
}

// The engine in this process: how long queries were locked out by updates
// while the tree churned and a query ran every 2 ms.
void InProcess(const std::string& root, const std::string& tag, const std::string& selective, const std::string& watch,
               bool churn, bool moves) {
  engine::Config config;
  config.roots = {root};
  config.watch = watch;
  config.database = "/tmp/live-bench-" + std::to_string(getpid()) + ".db";  // none: a walk
  engine::Engine engine(config);
  engine.Start();
  engine.WaitReady();
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the compare after the walk
  if (moves && !churn) return LargeMoves(engine, root, tag, selective);
  std::atomic<bool> stop{false};
  std::vector<double> query_ms;
  std::thread asker([&] { AskInProcess(engine, selective, stop, query_ms); });
  std::thread churner([&] { Churn(ChurnFolders(root), tag + "p", stop); });
  std::this_thread::sleep_for(std::chrono::seconds(20));
  stop = true;
  churner.join();
  asker.join();
  engine::UpdateStats s = engine.Stats();
  std::printf("in process, 10 changes/s for 20 s: %llu updates of %llu entries, writer %.3f ms of processor time each,\n"
              "  queries locked out at most %.3f ms; in-process query p50 %.3f ms, max %.3f ms (%zu queries)\n",
              static_cast<unsigned long long>(s.updates), static_cast<unsigned long long>(s.entries),
              s.updates ? s.writer_cpu_ns / 1e6 / s.updates : 0.0, s.longest_hold_ns / 1e6, Percentile(query_ms, 0.5),
              Percentile(query_ms, 1.0), query_ms.size());
  if (moves) LargeMoves(engine, root, tag, selective);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s root selective-query [watcher|best] [part ...]\n"
                         "  parts: visibility pause churn burst flood lost links linkcost inprocess moves (all by default)\n", argv[0]);
    return 2;
  }
  std::string root = argv[1], selective = argv[2], watch = argc > 3 && std::strcmp(argv[3], "best") ? argv[3] : "";
  std::vector<std::string> parts(argv + std::min(argc, 4), argv + argc);
  auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
  std::string tag = "livebench" + std::to_string(getpid());
  std::string socket = "/tmp/live-bench-" + std::to_string(getpid()) + ".sock";
  std::string db = "/tmp/live-bench-" + std::to_string(getpid()) + ".engine.db";
  setenv("ASSISTANT_ENGINE_SOCKET", socket.c_str(), 1);
  std::printf("## live updates on %s, watcher %s (load average %s)\n", root.c_str(),
              watch.empty() ? "the best available" : watch.c_str(), LoadAverage().c_str());
  if (wanted("visibility") || wanted("pause") || wanted("churn") || wanted("burst") || wanted("flood") ||
      wanted("lost") || wanted("links") || wanted("linkcost")) {
    pid_t pid = Spawn(root, socket, db, watch);
    WaitLoaded(Clock::now());
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the compare after the walk
    if (wanted("visibility")) Visibility(root, tag);
    if (wanted("pause")) AfterPause(engine::Utf8ToUtf16(selective));
    if (wanted("churn")) ChurnCost(pid, root, tag, engine::Utf8ToUtf16(selective));
    if (wanted("burst")) Burst(root, tag, 100000);
    if (wanted("flood")) OutsideFlood(pid, root, tag);
    if (wanted("lost")) Lost(pid, root, tag);
    if (wanted("links")) Links(root, tag);
    if (wanted("linkcost")) LinkCost(pid, root, tag);
    Stop(pid);
  }
  if (wanted("inprocess") || wanted("moves")) InProcess(root, tag, selective, watch, wanted("inprocess"), wanted("moves"));
  std::printf("load average after: %s\n", LoadAverage().c_str());
  return 0;
}
