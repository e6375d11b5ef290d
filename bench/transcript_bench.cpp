// What one message costs the transcript before it reaches the page: its
// markup written back balanced, for a news bubble and for an answer that
// grows to megabytes. Each should grow with its input, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "chat/chat_bubble.h"
#include "platform/markup/fragment.h"

namespace {

// A reply's text of about `bytes` bytes: lines with markup, some of it broken.
std::string Answer(std::size_t bytes) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i)
    out += "line " + std::to_string(i) + " of a <b>long</b> answer &amp; <i>more<br><p>para<!-- x -->";
  return out;
}

void NewsBubble(benchmark::State& state) {
  const std::string bubble = chat::BuildChatBubble(
      "1", 1, "", "pic_tl.png", "<FONT color=FFFFFF></FONT>",
      "\xD0\xC2\xCE\xC5 title\r\n\xC1\xB4\xBD\xD3\xA3\xBAhttp://news.example/1\r\n\xC0\xB4\xD7\xD4\xA3\xBAsource\r\n", -1);
  for (auto _ : state) benchmark::DoNotOptimize(markup::StandAloneFragment(bubble));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NewsBubble);

void LongAnswer(benchmark::State& state) {
  const std::string answer = Answer(static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(markup::StandAloneFragment(answer));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(LongAnswer)->RangeMultiplier(4)->Range(16, 2048)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
