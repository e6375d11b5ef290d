// Work that outside text can make large: a global regex search over a long
// message, Set-Cookie normalisation of a header block at the transfer's
// limit, a chatbot reply full of stray "detailurl" words or with a long list,
// and a document parse of a large reply. Each should grow with its input,
// not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "chat/chatbot_client.h"
#include "services/cookie_list.h"
#include "services/json_document.h"
#include "services/regex_matcher.h"

namespace {

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

void RegexEveryCharacter(benchmark::State& state) {
  const std::string subject = Repeat("\xD6\xD0" "ab", static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    services::RegexMatcher m;
    m.Match(".", subject);
    benchmark::DoNotOptimize(m.Matches().size());
  }
}
BENCHMARK(RegexEveryCharacter)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void NormalizeSetCookie(benchmark::State& state) {
  const std::string headers = Repeat("sET-cOOKIE: k=v\r\n", static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(services::NormalizeSetCookie(headers));
}
BENCHMARK(NormalizeSetCookie)->Arg(75)->Arg(300)->Unit(benchmark::kMillisecond);

void ChatbotReply(benchmark::State& state, const std::string& reply) {
  chat::ChatbotClient client;
  for (auto _ : state) {
    chat::ChatbotReply record;
    client.ParseReply(reply, record);
    benchmark::DoNotOptimize(record.NewsItems.size());
  }
}

void StrayWords(benchmark::State& state) {
  const std::string text = Repeat("detailurl ", static_cast<std::size_t>(state.range(0)) * 1024);
  ChatbotReply(state, "{\"code\":302000,\"text\":\"" + text + "\",\"list\":[{\"article\":\"a\",\"detailurl\":\"u\"}]}");
}
BENCHMARK(StrayWords)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void LongList(benchmark::State& state) {
  std::string list = Repeat("{\"article\":\"a\",\"icon\":\"i\",\"source\":\"s\",\"detailurl\":\"u\"},",
                            static_cast<std::size_t>(state.range(0)) * 1024);
  list.pop_back();
  ChatbotReply(state, "{\"code\":302000,\"text\":\"t\",\"list\":[" + list + "]}");
}
BENCHMARK(LongList)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void DocumentParse(benchmark::State& state) {
  const std::string reply = "{\"list\":[" +
                            Repeat("{\"article\":\"\xB5\xDA\",\"n\":1},", static_cast<std::size_t>(state.range(0)) * 1024) +
                            "0]}";
  services::JsonDocument doc;
  for (auto _ : state) benchmark::DoNotOptimize(doc.Parse(reply));
}
BENCHMARK(DocumentParse)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
