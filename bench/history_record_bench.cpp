// Time per megabyte of a transcript history record: exporting a page and
// importing it into a fresh view, and showing a packed picture message, for
// pages of text alone and pages with many pictures. The cost should grow with
// the record, not with pictures times page size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chat/chat_view.h"
#include "chat/chat_view_globals.h"
#include "chat/packed_format.h"
#include "platform/runtime/paths.h"

namespace {

struct Folder {
  Folder() {
    char name[] = "/tmp/history_bench_XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

// A view on its own folder `name` under `root`.
chat::ChatView View(const Folder& root, const std::string& name) {
  chat::ChatView view;
  chat::ChatViewOptions options;
  options.resourceFolder = rt::ProgramPath(root.path + "/" + name) + "/";
  view.Setup(rt::Unit(""), options);
  return view;
}

std::string PictureHtml(int i) {
  return "<A href=\"ckdt://{p" + std::to_string(i) + "}/\" target=_blank><IMG style=\"width:64px;height:48px\" "
         "border=0 src=\"file:///C:/pics/" + std::to_string(i) + ".png\"></A>";
}

// A picture message of `pictures` pictures of 2 KiB each.
rt::Bytes PictureMessage(int pictures) {
  std::string html = "图片 ", packed;
  for (int i = 0; i < pictures; ++i) {
    html += PictureHtml(i);
    packed += std::string(2048, static_cast<char>('a' + i % 26)) + std::string(chat::kPictureSeparator);
  }
  std::string fields = "%tp%" + std::string(chat::kFieldSeparator) + html + std::string(chat::kFieldSeparator) +
                       std::to_string(pictures) + std::string(chat::kFieldSeparator) + packed;
  fields += std::string(chat::kFieldSeparator) + chat::Md5Hex(chat::ByteView(reinterpret_cast<const std::uint8_t*>(fields.data()), fields.size()));
  return rt::Bytes(fields.begin(), fields.end());
}

// A page of `pictures` pictures after `textMb` megabytes of text.
void FillPage(chat::ChatView& view, int pictures, int textMb) {
  rt::Text text;
  while (text.size() < static_cast<std::size_t>(textMb) << 20)
    text += "<p>一段很长的文字 with words " + std::to_string(text.size()) + "</p>";
  int error = 0;
  view.ShowMessage(nullptr, &text, error);
  if (pictures) {
    rt::Bytes record = PictureMessage(pictures);
    view.ShowMessage(&record, nullptr, error);
  }
}

void PerMegabyte(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["record_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["ms_per_MB"] = benchmark::Counter(static_cast<double>(bytes) / (1 << 20) * state.iterations() / 1000,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): pictures; range(1): megabytes of text.
void Export(benchmark::State& state) {
  chat::InitChatViewGlobals();
  Folder root;
  chat::ChatView source = View(root, "source");
  FillPage(source, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = source.ExportHistory(true, true).size();
  PerMegabyte(state, bytes);
}

// Times `read(view, copy of record, error)` in a fresh view each round.
template <typename Read>
void ReadInFreshViews(benchmark::State& state, const Folder& root, const rt::Bytes& record, Read read) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    chat::ChatView view = View(root, "fresh" + std::to_string(round++));
    rt::Bytes data = record;
    state.ResumeTiming();
    int error = 0;
    if (!read(view, data, error)) state.SkipWithError("record refused");
  }
  PerMegabyte(state, record.size());
}

void Import(benchmark::State& state) {
  chat::InitChatViewGlobals();
  Folder root;
  chat::ChatView source = View(root, "source");
  FillPage(source, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ReadInFreshViews(state, root, source.ExportHistory(true, true), [](chat::ChatView& view, rt::Bytes& data, int& error) {
    return view.ImportHistory(data, error, true, true);
  });
}

void ShowPictures(benchmark::State& state) {
  chat::InitChatViewGlobals();
  Folder root;
  ReadInFreshViews(state, root, PictureMessage(static_cast<int>(state.range(0))),
                   [](chat::ChatView& view, rt::Bytes& data, int& error) {
                     return view.ShowMessage(&data, nullptr, error);
                   });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({0, 1})->Args({0, 9})->Args({0, 32})->Args({600, 1})->Args({2000, 1})->Args({2000, 8});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(Export)->Apply(Sizes);
BENCHMARK(Import)->Apply(Sizes);
BENCHMARK(ShowPictures)->Arg(100)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
