// The shapes a chatbot's answer can take, honest and hostile, made to a
// given size: what the markup benchmarks feed the rewriter and the chat
// page. Texts are GBK.
#pragma once
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

namespace bench {

// Appends whole copies of `piece` until the size reaches `bytes`, so the result can overshoot by
// less than one piece; for example, "<p>x" (4 bytes) at 10 bytes gives three copies, 12 bytes. An
// empty `piece` with nonzero `bytes` never ends.
inline std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  // Room for the last overshooting copy, so the string is allocated only once.
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// `head`, a number and `tail`, counting up until `bytes` are reached.
inline std::string Counted(std::size_t bytes, const std::string& head, const std::string& tail) {
  std::string out;
  // The size is checked only after each whole piece, and the numbers grow in width. Counted(200,
  // "<b id=", ">") makes tags 0 to 23: ten of 8 bytes and fourteen of 9 bytes, 206 bytes in all.
  for (int i = 0; out.size() < bytes; ++i) out += head + std::to_string(i) + tail;
  return out;
}

// Rows of ten numbers in a table, as a chatbot writes one.
inline std::string Table(std::size_t bytes) {
  std::string out = "<table border=1>";
  // The size is checked only between rows, so the last row is always complete, and the closing tag
  // comes on top of that.
  for (int r = 0; out.size() < bytes; ++r) {
    out += "<tr>";
    // Numbering cells r * 10 + c gives every cell in the table a distinct number.
    for (int c = 0; c < 10; ++c) out += "<td>" + std::to_string(r * 10 + c) + "</td>";
    out += "</tr>";
  }
  return out + "</table>";
}

// Headings, paragraphs, lists, code and tables.
inline std::string TechnicalAnswer(std::size_t bytes) {
  std::string out;
  // Each part is a whole block, so even a small `bytes` yields one full part.
  for (int part = 0; out.size() < bytes; ++part) {
    // The inner table is a fixed Counted(400, ...): 13 rows, 432 bytes, in every part.
    out += "<h2>Part " + std::to_string(part) + "</h2><p>Some <b>bold</b>, <i>italic</i> and <code>inline()</code> "
           "text &amp; a <a href=\"https://example.org/\">link</a>.</p><ul><li>first</li><li>second</li></ul>"
           "<pre><code>int main() {\n  if (a &lt; b) return 1;\n}\n</code></pre><table><tr><th>k</th><th>v</th></tr>" +
           Counted(400, "<tr><td>", "</td><td>value</td></tr>") + "</table>";
  }
  return out;
}

// Benches pick shapes by searching for their argument inside `name`, and print it on each line.
struct Shape {
  const char* name;
  // Builds an input of at least roughly `bytes` bytes; most shapes overshoot a little.
  std::string (*make)(std::size_t bytes);
};

inline const std::vector<Shape>& Shapes() {
  // A function-local static, built once on the first call and kept for the rest of the program, so
  // callers may hold the reference.
  static const std::vector<Shape> shapes = {
      {"plain text", [](std::size_t n) { return Repeated("plain words of an answer. ", n); }},
      {"chinese text", [](std::size_t n) { return codepage::Utf8ToGbk(Repeated("\xE4\xB8\xAD\xE6\x96\x87\xE7\x9A\x84\xE5\x9B\x9E\xE7\xAD\x94\xEF\xBC\x8C", n)); }},
      {"ordinary answer",
       [](std::size_t n) { return Counted(n, "line ", " of a <b>long</b> answer &amp; <i>more<br><p>para<!-- x -->"); }},
      {"table of ten columns", Table},
      {"technical answer", TechnicalAnswer},
      {"li in dd in li", [](std::size_t n) { return Repeated("<ul><li><dd><div><li>x</li></div></dd></li></ul>", n); }},
      {"bare <", [](std::size_t n) { return std::string(n, '<'); }},
      {"<textarea> repeated", [](std::size_t n) { return Repeated("<textarea>", n); }},
      {"160 <b id=..>, then rows with text",
       [](std::size_t n) { return Counted(1600, "<b id=", ">") + "<table>" + Repeated("<tr>row text", n); }},
      {"<tr>x under 40 open <b id=..>",
       [](std::size_t n) { return "<table>" + Counted(200, "<b id=", ">") + Repeated("<tr>x", n); }},
      {"<p> under 40 open <b id=..>", [](std::size_t n) { return Counted(200, "<b id=", ">") + Repeated("<p>x", n); }},
      {"<p>x repeated", [](std::size_t n) { return Repeated("<p>x", n); }},
      {"nested <x>", [](std::size_t n) { return Repeated("<x>", n); }},
      {"nested <div>", [](std::size_t n) { return Repeated("<div>", n); }},
      {"nested <table><tr><td>", [](std::size_t n) { return Repeated("<table><tr><td>", n); }},
      {"nested <b>", [](std::size_t n) { return Repeated("<b>", n); }},
      {"<font> with its own colour", [](std::size_t n) { return Counted(n, "<font color=", ">"); }},
      {"<a> repeated", [](std::size_t n) { return Repeated("<a>", n); }},
      {"<b><div></b> repeated", [](std::size_t n) { return Repeated("<b><div></b>", n); }},
      {"<b>1<i>2</b>3</i> repeated", [](std::size_t n) { return Repeated("<b>1<i>2</b>3</i>", n); }},
      {"closed <div> after 120 <span>", [](std::size_t n) { return Repeated("<span>", 720) + Repeated("<div></div>", n); }},
      {"one tag, attributes of their own", [](std::size_t n) { return "<p" + Counted(n, " a", "") + ">"; }},
      {"one end tag, attributes of their own", [](std::size_t n) { return "<b>x</b" + Counted(n, " a", "") + ">"; }},
      {"tags of 80 attributes", [](std::size_t n) { return Repeated("<p" + Counted(400, " a", "") + ">", n); }},
      {"long comment", [](std::size_t n) { return "<!--" + std::string(n, 'x'); }},
      {"undecodable bytes", [](std::size_t n) { return Repeated("\xFF\xFE<b>x</b>", n); }},
      {"references", [](std::size_t n) { return Repeated("&amp;&#x1F600;&lt;", n); }},
      {"text with <", [](std::size_t n) { return Repeated("1 < 2 ", n); }},
  };
  return shapes;
}

}  // namespace bench
