// How long the window stops answering while the chat page shows a long
// answer. The chat page, on Qt's offscreen platform with its real web view,
// asks a loopback chatbot that answers with each shape (bench/markup_shapes.h)
// at 64 KB, 512 KB and 3.5 MB (under the 4 MB reply cap with its JSON, as
// UTF-8); a timer on the window's thread ticks every
// 2 ms meanwhile. The longest time between two ticks during the send
// (question bubble, request, answer bubble, page write) is how long a click
// would have waited; the whole send's time is given beside it.
// Run: QT_QPA_PLATFORM=offscreen bench/chat_stall_bench [name part]
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/markup_shapes.h"
#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "tests/shell/chat_page_app.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

// The page control 选择夹EX_主体 and the input box 编辑框EX_输入, in GBK.
const char kPages[] = "\xD1\xA1\xD4\xF1\xBC\xD0" "EX_" "\xD6\xF7\xCC\xE5";
const char kInput[] = "\xB1\xE0\xBC\xAD\xBF\xF2" "EX_" "\xCA\xE4\xC8\xEB";

// `utf8` as a JSON string.
std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) out += "\\u00" + std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::string answer;
  test_support::LoopbackHttpServer chatbot([&](const test_support::HttpRequest&) {
    return test_support::HttpReply(200, "{\"code\":100000,\"text\":" + answer + "}",
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  });
  test::TempDir dir;
  if (!test_support::LoadChatPage(dir.Path(), chatbot.Url("/openapi/api"))) return 1;
  rt::Unit("MainWindow", kPages).SetNumber(rt::Prop::CurrentPage, 5);
  rt::WaitProcessing(2000);  // the page and its view settle

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;  // nanoseconds
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  ticks.start(2);
  std::printf("%-36s %7s  %-14s %-10s %s\n", "shape", "answer", "longest stall", "whole send", "page");
  for (std::size_t bytes : {std::size_t{64} << 10, std::size_t{512} << 10, std::size_t{3584} << 10}) {
    std::vector<std::pair<const char*, std::string>> answers;
    for (const bench::Shape& shape : bench::Shapes()) answers.emplace_back(shape.name, codepage::GbkToUtf8(shape.make(bytes)));
    // Characters GBK cannot hold, which the reply's conversion replaces.
    answers.emplace_back("emoji", bench::Repeated("\xF0\x9F\x98\x80", bytes));
    for (const auto& [name, text] : answers) {
      if (argc > 1 && std::strstr(name, argv[1]) == nullptr) continue;
      answer = Json(text);
      Transcript->Clear();
      rt::WaitProcessing(300);
      rt::Unit("MainWindow", kInput).SetCaption("question");
      const qint64 start = clock.nsecsElapsed();
      last = start, longest = 0;
      SendChatMessage();
      const qint64 end = clock.nsecsElapsed();
      longest = std::max(longest, end - last);
      std::printf("%-36s %5zu KB  %8.3f s %10.3f s %7zu KB\n", name, bytes >> 10, longest / 1e9, (end - start) / 1e9,
                  Transcript->PageText().size() >> 10);
      std::fflush(stdout);
    }
  }
  return 0;
}
