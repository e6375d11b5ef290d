// Measures one search on the search page as the user sees it: the query, the
// list filled with its empty rows and the first rows painted, for 10 and for
// 400 000 results (offscreen, against the recording stand-in SDK of the
// tests, so only the program's and the list's own costs count); and the
// time the main thread is busy when the list scrolls to rows not shown
// before, with an engine that gives a page of rows at once or in 20 ms.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "shell/quick_search.h"
#include "tests/shell/sdk_stub.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"

namespace {

SdkStubState* stub = nullptr;

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

void Search(benchmark::State& state) {
  stub->results = {{u"/bench/folder/report.txt", u"/bench/folder", u"txt", 1536}};
  stub->found = static_cast<std::uint32_t>(state.range(0));
  Main("编辑框EX_极速搜索").SetCaption("report");
  for (auto _ : state) {
    OnFastSearchClick();
    rt::ProcessPendingMessages();  // the first rows paint
    stub->ClearCalls();
  }
  state.counters["rows"] = static_cast<double>(rt::AsNumber(Main("超级列表框EX_搜索").Call("RowCount")));
}
BENCHMARK(Search)->Arg(10)->Arg(400000)->Unit(benchmark::kMillisecond);

void Scroll(benchmark::State& state) {
  stub->results = {{u"/bench/folder/report.txt", u"/bench/folder", u"txt", 1536}};
  stub->found = 400000;
  Main("编辑框EX_极速搜索").SetCaption("report");
  OnFastSearchClick();
  rt::ProcessPendingMessages();
  stub->pageMs = static_cast<int>(state.range(0));
  rt::Unit list = Main("超级列表框EX_搜索");
  long long row = 1;
  for (auto _ : state) {
    row += 1000;
    list.SetNumber(rt::Prop::CurrentItem, row);
    rt::ProcessPendingMessages();  // the rows scrolled to paint
  }
  stub->pageMs = 0;
}
BENCHMARK(Scroll)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  test::TempDir dir;
  setenv("ASSISTANT_PROGRAM_DIR", dir.Path().c_str(), 1);
  std::ofstream(dir.File("lvconfig.ini"))
      << "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n[sign up]\r\nID=bench\r\n";
  std::ofstream(dir.File("Everything.db")) << "db";
  std::ofstream(dir.File("main.dll")) << "#!/bin/sh\nexec sleep 600\n";  // an engine that runs (it ends with us)
  chmod(dir.File("main.dll").c_str(), 0755);
  symlink(SDK_STUB, dir.File("everything32.dll").c_str());
  void* sdk = dlopen(dir.File("everything32.dll").c_str(), RTLD_NOW);
  if (!sdk) return 1;
  stub = reinterpret_cast<SdkStubState* (*)()>(dlsym(sdk, "SdkStub"))();

  test_support::EnsureGuiApplication();
  InitAllGlobals();  // the main window sets up the chat view
  RegisterMainWindowHandlers();
  RegisterQuickSearchHandlers();
  if (!rt::LoadWindow("MainWindow")) return 1;
  while (SearchEngineProcessId == 0 || Main("组合框EX_极速搜索").Caption().empty()) rt::WaitProcessing(10);
  Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 2);
  rt::WaitProcessing(100);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
