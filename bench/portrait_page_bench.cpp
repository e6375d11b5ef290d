// Peak memory of the web view's page process with a picture in the
// transcript: a portrait in the user's bubbles (the program is started on a
// display with the portrait saved and asked one question on the assistant
// page), or a picture in a packed message (the transcript is set up on the
// main window in a process of its own, as the program sets it up, and shows
// the message). The page process's peak resident size (VmHWM) is read from
// /proc once it has held still for five seconds. Needs a display
// (scripts/display) and the built program.
// Run: ASSISTANT_PROGRAM_DIR=build/bin build/bench/portrait_page_bench [case]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chat/chat_view.h"
#include "chat/chat_view_globals.h"
#include "chat/text_routines.h"
#include "platform/codepage/codepage.h"
#include "platform/runtime/app.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "tests/chat/packed_records.h"
#include "tests/support/chat_driver.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_app.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the picture goes.
enum class Place { kPortrait, kPackedMessage };

struct Case {
  const char* name;
  std::function<test::ByteVector()> picture;
  Place place = Place::kPortrait;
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
      {"ordinary picture in a packed message, 640 x 480 JPEG", [] { return test::Jpeg(640, 480, false); },
       Place::kPackedMessage},
      {"largest accepted animation in a packed message: 8 frames of 2048 x 2048",
       [] { return test::AnimatedGreyPng(2048, {.frames = 8}, 0x80); }, Place::kPackedMessage},
      {"40-frame animation in a packed message: 2048 x 2048 each",
       [] { return test::AnimatedGreyPng(2048, {.frames = 40}, 0x80); }, Place::kPackedMessage},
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

// The peak once it has not moved for five seconds (two minutes at most);
// `wait` lets the time pass.
long SettledPeakKb(int program, const std::function<void(int ms)>& wait) {
  long peak = 0;
  auto still = Clock::now();
  for (const auto end = Clock::now() + std::chrono::minutes(2); Clock::now() < end;) {
    const long now = PagePeakKb(program);
    if (now != peak) peak = now, still = Clock::now();
    if (peak > 0 && Clock::now() - still > std::chrono::seconds(5)) break;
    wait(200);
  }
  return peak;
}

void RunPortrait(const Case& c) {
  e2e::Program program;
  const test::ByteVector portrait = c.picture();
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
  const long peak = SettledPeakKb(pid, e2e::Pause);
  const bool builtIn = program.Read(".run/bubble_massage/pic_ai.png") == e2e::Artwork("avatar_default.png");
  std::printf("| %s | %zu KB | %s | %ld MB |\n", c.name, portrait.size() >> 10,
              !shown ? "no bubble" : builtIn ? "built-in avatar" : "the portrait", peak >> 10);
  std::fflush(stdout);
}

rt::Unit Unit(const char* utf8) { return rt::Unit("MainWindow", codepage::Utf8ToGbk(utf8)); }

// In this process: the transcript on the main window's web view, with a
// packed message of the picture; the row of the table. The process's web
// engine is its own, as the program's is.
int ShowPacked(const Case& c) {
  test::TempDir dir;
  test_support::UseRuntimeDirIn(dir.Path());
  test_support::EnsureGuiApplication();
  chat::InitChatViewGlobals();
  if (!rt::LoadWindow("MainWindow")) return 1;
  const rt::Unit pages = Unit("选择夹EX_主体"), browser = Unit("浏览框EX1");
  pages.SetNumber(rt::Prop::CurrentPage, 5);
  std::vector<rt::Text> calls;
  chat::ChatViewOptions options;
  options.rightStyle = "14", options.leftStyle = "14";
  options.transparent = 1;
  options.resourceFolder = rt::ProgramPath(dir.Path()) + "/res/";
  options.linkCallback = [&calls](const rt::Text& href) { calls.push_back(href); };
  chat::ChatView view;
  view.Setup(browser, options);
  // Runs `script` in the page until the bound routine hands back a text that
  // starts with `expected`; that text, or the last one seen.
  const auto probe = [&](const std::string& script, const std::string& expected) {
    for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
      browser.Call("RunScript", {chat::ChatViewTextToUtf16(script)});
      rt::WaitProcessing(200);
      if (!calls.empty() && calls.back().rfind(expected, 0) == 0) return calls.back();
    }
    return calls.empty() ? rt::Text() : calls.back();
  };
  probe("OpenWithE('page')", "page");
  const test::ByteVector picture = c.picture();
  rt::Bytes record = records::Bytes(records::PictureMessage(
      records::PictureHtml("{1}", "C:\\pics\\a.png"), {std::string(picture.begin(), picture.end())}));
  int error = -1;
  if (!view.ShowMessage(&record, nullptr, error)) return 2;
  // The view draws once its page is brought up after the window shows.
  pages.SetNumber(rt::Prop::CurrentPage, 1);
  rt::WaitProcessing(500);
  pages.SetNumber(rt::Prop::CurrentPage, 5);
  // The picture's width once it has loaded or failed.
  const rt::Text shown = probe(
      "var i=document.querySelector('.record img');if(i&&i.complete)OpenWithE('shown|'+i.naturalWidth)", "shown|");
  const long peak = SettledPeakKb(getpid(), [](int ms) { rt::WaitProcessing(ms); });
  const bool loaded = shown.rfind("shown|", 0) == 0 && shown != "shown|0";
  std::printf("| %s | %zu KB | %s | %ld MB |\n", c.name, picture.size() >> 10,
              loaded ? "the picture" : "no picture", peak >> 10);
  std::fflush(stdout);
  return 0;
}

void RunPacked(const Case& c) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) std::_Exit(ShowPacked(c));
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("| %s | could not show the transcript |\n", c.name);
}

void Run(const Case& c) {
  if (c.place == Place::kPackedMessage) RunPacked(c);
  else RunPortrait(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (!e2e::HaveDisplay()) {
    std::fprintf(stderr, "portrait_page_bench: no display (see scripts/display)\n");
    return 77;
  }
  std::printf("| picture | size | the page shows | page process peak |\n|---|---|---|---|\n");
  for (const Case& c : Cases())
    if (argc < 2 || std::string(c.name).find(argv[1]) != std::string::npos) Run(c);
  return 0;
}
