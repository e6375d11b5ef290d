// Time and peak memory of one message's markup made to stand alone, for the
// shapes a hostile reply can take (deep nesting, many attributes, long
// comments and references) at the reply cap of 4 MB and at smaller sizes.
// Each case runs in a child process of its own (bench/child_run.h).
// Run: bench/markup_bench [name part [seconds allowed a case]]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "platform/codepage/codepage.h"
#include "platform/markup/fragment.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// `head`, a number and `tail`, counting up until `bytes` are reached.
std::string Counted(std::size_t bytes, const std::string& head, const std::string& tail) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i) out += head + std::to_string(i) + tail;
  return out;
}

std::string Answer(std::size_t bytes) {
  return Counted(bytes, "line ", " of a <b>long</b> answer &amp; <i>more<br><p>para<!-- x -->");
}

struct Shape {
  const char* name;
  std::string (*make)(std::size_t bytes);
};

const Shape kShapes[] = {
    {"ordinary answer", Answer},
    {"chinese text", [](std::size_t n) { return codepage::Utf8ToGbk(Repeated("中文的回答，", n)); }},
    {"nested <x>", [](std::size_t n) { return Repeated("<x>", n); }},
    {"nested <span>", [](std::size_t n) { return Repeated("<span>", n); }},
    {"nested <div>", [](std::size_t n) { return Repeated("<div>", n); }},
    {"nested <table><tr><td>", [](std::size_t n) { return Repeated("<table><tr><td>", n); }},
    {"nested <b>", [](std::size_t n) { return Repeated("<b>", n); }},
    {"<font> with its own colour", [](std::size_t n) { return Counted(n, "<font color=", ">"); }},
    {"<a> repeated", [](std::size_t n) { return Repeated("<a>", n); }},
    {"<b><div></b> repeated", [](std::size_t n) { return Repeated("<b><div></b>", n); }},
    {"<b><object></b> repeated", [](std::size_t n) { return Repeated("<b><object></b>", n); }},
    {"<p> under 40 open <b id=..>", [](std::size_t n) { return Counted(200, "<b id=", ">") + Repeated("<p>x", n); }},
    {"<tr>x under 40 open <b id=..>",
     [](std::size_t n) { return "<table>" + Counted(200, "<b id=", ">") + Repeated("<tr>x", n); }},
    {"<p> repeated", [](std::size_t n) { return Repeated("<p>x", n); }},
    {"<li> repeated", [](std::size_t n) { return Repeated("<li>x", n); }},
    {"closed <div> after 120 <span>",
     [](std::size_t n) { return Repeated("<span>", 720) + Repeated("<div></div>", n); }},
    {"stray </div> after 120 <span>", [](std::size_t n) { return Repeated("<span>", 720) + Repeated("</div>", n); }},
    {"one tag, attributes of their own", [](std::size_t n) { return "<p" + Counted(n, " a", "") + ">"; }},
    {"one tag, one attribute repeated", [](std::size_t n) { return Repeated("<p", 2) + Repeated(" a=1", n) + ">"; }},
    {"tags of 80 attributes", [](std::size_t n) { return Repeated("<p" + Counted(400, " a", "") + ">", n); }},
    {"long comment", [](std::size_t n) { return "<!--" + std::string(n, 'x'); }},
    {"long attribute value", [](std::size_t n) { return "<p title=\"" + std::string(n, 'x') + "\">x"; }},
    {"undecodable bytes", [](std::size_t n) { return Repeated("\xFF\xFE<b>x</b>", n); }},
    {"references", [](std::size_t n) { return Repeated("&amp;&#x1F600;&lt;", n); }},
    {"text with <", [](std::size_t n) { return Repeated("1 < 2 ", n); }},
};

void RunInChild(const Shape& shape, std::size_t bytes, unsigned limitSeconds) {
  const std::string in = shape.make(bytes);
  const bench::ChildRun child = bench::RunInChild(
      [&] {
        const auto start = Clock::now();
        const std::string out = markup::StandAloneFragment(in);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        char line[128];
        std::snprintf(line, sizeof line, "%8.3f s  out %7zu KB", seconds, out.size() >> 10);
        return std::string(line);
      },
      limitSeconds);
  std::string found = child.found;
  if (WIFSIGNALED(child.status))
    found = WTERMSIG(child.status) == SIGALRM ? "over " + std::to_string(limitSeconds) + " s"
                                              : std::string("ended by ") + strsignal(WTERMSIG(child.status));
  std::printf("%-34s %7zu KB  %-28s peak %5ld MB\n", shape.name, in.size() >> 10, found.c_str(), child.peakMb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned limit = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 30;
  for (std::size_t bytes : {std::size_t{500} << 10, std::size_t{4} << 20}) {
    for (const Shape& shape : kShapes) {
      if (argc > 1 && std::strstr(shape.name, argv[1]) == nullptr) continue;
      RunInChild(shape, bytes, limit);
    }
  }
}
