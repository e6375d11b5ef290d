// Peak memory of the web view's page process with a portrait in the user's
// bubbles: the program is started on a display with the portrait saved,
// asked one question on the assistant page, and the page process's peak
// resident size (VmHWM) is read from /proc once it has held still for five
// seconds. Needs a display (scripts/display) and the built program.
// Run: ASSISTANT_PROGRAM_DIR=build/bin build/bench/portrait_page_bench [case]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/chat_driver.h"
#include "tests/support/e2e.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  std::function<test::ByteVector()> portrait;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"ordinary avatar, 140 x 140 PNG",
       [] {
         return test::EncodePicture(
             140, 140, [](int x, int y) { return 0xFF000000u | x << 16 | y << 8 | 0x80; }, "PNG");
       }},
      {"largest accepted still: 2048 x 2048 PNG", [] { return test::GreyPng(2048, 0x80); }},
      {"largest accepted animation: 4 frames of 1024 x 1024",
       [] { return test::AnimatedGreyPng(1024, {.frames = 4}, 0x80); }},
      {"40 frames of 2048 x 2048", [] { return test::AnimatedGreyPng(2048, {.frames = 40}, 0x80); }},
      {"icon: 16384 x 16384 picture, then 16 x 16",
       [] { return test::IconHolding({test::GreyPng(16384, 0x80), test::GreyPng(16, 0x80)}); }},
  };
  return cases;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The parent process id from /proc/<pid>/stat, after the name in brackets.
int ParentOf(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  return std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
}

bool DescendsFrom(int pid, int ancestor) {
  for (int depth = 0; pid > 1 && depth < 16; ++depth, pid = ParentOf(pid))
    if (pid == ancestor) return true;
  return false;
}

// The highest VmHWM, in kB, of the program's page (renderer) processes.
long PagePeakKb(int program) {
  long peak = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    std::string cmdline = ReadFile(entry.path() / "cmdline");
    for (char& c : cmdline) c = c ? c : ' ';
    if (cmdline.find("--type=renderer") == std::string::npos || !DescendsFrom(pid, program)) continue;
    const std::string status = ReadFile(entry.path() / "status");
    const std::size_t at = status.find("VmHWM:");
    if (at != std::string::npos) peak = std::max(peak, std::atol(status.c_str() + at + 6));
  }
  return peak;
}

void Run(const Case& c) {
  e2e::Program program;
  const test::ByteVector portrait = c.portrait();
  program.Write("portrait.png", std::string(portrait.begin(), portrait.end()));
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nquote=http://127.0.0.1:9/?encode=text\r\nskin=skin_a\r\n\r\n"
                                "[sign up]\r\nID=bench\r\nTX=" + program.File("portrait.png") +
                                    "\r\n\r\n[chatbot]\r\nendpoint=http://127.0.0.1:9/openapi/api\r\n");
  const int pid = program.Start({}, program.File("stderr"));
  const unsigned long main = program.WaitWindow("澄翎助手");
  if (main == 0) {
    std::printf("| %s | no window |\n", c.name);
    return;
  }
  e2e::Click(main, e2e::kNavChat, e2e::kNavY);
  e2e::Ask(main, "hello");
  const std::string page = ".run/bubble_massage/msg";
  const bool shown = e2e::WaitUntil([&] { return program.Read(page).find("pic_ai.png") != std::string::npos; }, 15000);
  // The peak once it has not moved for five seconds (two minutes at most).
  long peak = 0;
  auto still = Clock::now();
  for (const auto end = Clock::now() + std::chrono::minutes(2); Clock::now() < end;) {
    const long now = PagePeakKb(pid);
    if (now != peak) peak = now, still = Clock::now();
    if (peak > 0 && Clock::now() - still > std::chrono::seconds(5)) break;
    e2e::Pause(200);
  }
  const bool builtIn = program.Read(".run/bubble_massage/pic_ai.png") == e2e::Artwork("avatar_default.png");
  std::printf("| %s | %zu KB | %s | %ld MB |\n", c.name, portrait.size() >> 10,
              !shown ? "no bubble" : builtIn ? "built-in avatar" : "the portrait", peak >> 10);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!e2e::HaveDisplay()) {
    std::fprintf(stderr, "portrait_page_bench: no display (see scripts/display)\n");
    return 77;
  }
  std::printf("| portrait.png | size | the bubbles show | page process peak |\n|---|---|---|---|\n");
  for (const Case& c : Cases())
    if (argc < 2 || std::string(c.name).find(argv[1]) != std::string::npos) Run(c);
  return 0;
}
