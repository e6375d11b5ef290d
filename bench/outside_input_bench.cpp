// Peak memory and time of work that outside input can make large, each case
// in a child process of its own so that its peak is its own: a script that
// allocates without end under the engine's time limit and heap bound, and a
// background picture far larger than a window from a 16384 x 16384 PNG or
// JPEG. The pictures are made before the children start (their bytes count
// in each child's peak). Run: bench/outside_input_bench [case [script time
// limit in ms]]
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "platform/gdiplus/startup.h"
#include "platform/imaging/image.h"
#include "platform/script/script_control.h"
#include "skins/skin_background.h"
#include "tests/support/hostile_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  std::function<std::string()> run;  // what the case found, for the line it prints
};

std::string AllocatingScript(const char* code) {
  auto engine = script::ScriptControl::Create();
  engine->SetLanguage("JavaScript");
  engine->AddCode("var kept = 1;");
  const bool failed = engine->Eval(code).kind == script::Value::Kind::Failed;
  const bool usable = script::ToText(engine->Eval("kept + 1")) == "2";
  return std::string(failed ? "ended" : "did not end") + (usable ? ", engine usable" : ", engine broken");
}

// What composing a background of the main page's size costs: the bounded
// copy, its average colour and the picture drawn to the box.
std::string Background(const test::ByteVector& picture) {
  const rt::Bytes bounded = img::WithinShownBound(rt::Bytes(picture.begin(), picture.end()));
  const rt::Bytes composed = FitPictureToBox(918, 527, bounded, AverageColor(bounded));
  std::string found = bounded.empty() ? "refused (black ground)" : "composed from a copy of " + std::to_string(bounded.size() >> 10) + " KB";
  return found + ", " + std::to_string(composed.size()) + " bytes out";
}

const test::ByteVector& Picture(int which) {
  static const test::ByteVector pictures[] = {
      test::GreyPng(16384, 0x80),
      test::Jpeg(16384, 16384, false),
      test::Jpeg(6000, 6000, true),
      test::Jpeg(6000, 4000, false),
  };
  return pictures[which];
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"script: keeps strings", [] { return AllocatingScript("var k = []; for(;;){ k.push(new Array(64).join('x') + Math.random()); }"); }},
      {"script: keeps objects, catches", [] { return AllocatingScript("var k = []; for(;;){ try { k.push([Math.random(), {a: k.length}]); } catch (e) { k.push(e); } }"); }},
      {"script: keeps members, catches", [] { return AllocatingScript("var k = {}; for (var i = 0;; ++i) { try { k['k' + i] = 'v' + i; } catch (e) {} }"); }},
      {"background: 16384 x 16384 grey PNG", [] { return Background(Picture(0)); }},
      {"background: 16384 x 16384 baseline JPEG", [] { return Background(Picture(1)); }},
      {"background: 6000 x 6000 progressive JPEG", [] { return Background(Picture(2)); }},
      {"background: 6000 x 4000 baseline JPEG", [] { return Background(Picture(3)); }},
  };
  return cases;
}

void RunInChild(const Case& c) {
  const auto start = Clock::now();
  const bench::ChildRun child = bench::RunInChild(c.run);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-40s %7.2f s  peak %6ld MB  %s\n", c.name, seconds, child.peakMb, child.found.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) script::SetTimeLimitMs(std::atoi(argv[2]));
  std::printf("script time limit %d ms, heap bound %zu MB\n", script::TimeLimitMs(), script::kMaxHeapBytes >> 20);
  if (!gdiplus::Startup()) std::printf("the drawing library did not start: backgrounds compose to nothing\n");
  for (int which = 0; which < 4; ++which) Picture(which);
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("pictures made; this process holds %ld MB\n", self.ru_maxrss / 1024);
  for (const Case& c : Cases()) {
    if (argc > 1 && std::strstr(c.name, argv[1]) == nullptr) continue;
    RunInChild(c);
  }
}
