// Markup the rewriter has balanced is balanced for good: written again,
// alone or behind enough text and tags to make it long, it comes back
// unchanged; and an honest answer under the reply cap keeps every element.
#include "platform/markup/fragment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

namespace {

// `utf8` rewritten to stand inside `levels` elements of the page's own.
std::string Rewritten(const std::string& utf8, std::size_t levels = 0) {
  return codepage::GbkToUtf8(markup::StandAloneFragment(codepage::Utf8ToGbk(utf8), levels));
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `piece` repeated until the text holds at least `bytes` bytes.
std::string Grown(const std::string& piece, std::size_t bytes) { return Repeated(piece, bytes / piece.size() + 1); }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

const std::string kCover =
    "<div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:#f0f;z-index:9999\">X</div>";

// Equal texts, or where they part.
::testing::AssertionResult Same(const std::string& got, const std::string& wanted) {
  if (got == wanted) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  const std::size_t from = at < 60 ? 0 : at - 60;
  return ::testing::AssertionFailure() << "they part at byte " << at << " of " << wanted.size() << ": got \""
                                       << got.substr(from, 160) << "\", wanted \"" << wanted.substr(from, 160) << "\"";
}

// Answers whose markup the parser nests in a way a cruder balancing does not
// (a list item inside a definition inside a list item, an option group
// inside a div inside another), short and behind text or tags that make
// them long.
struct Answer {
  const char* name;
  std::string text;
};

std::vector<Answer> NestedAnswers() {
  return {
      {"li in dd in li, 248 tags", "M " + Repeated("<b>x</b>", 118) + "<ul><li><dd><div><li>x</li></div></dd></li></ul>" + kCover},
      {"li in dd in li, 16,300 bytes", std::string(16300, 'a') + "<ul><li><dd><div><li>x</li></div></dd></li></ul>" + kCover},
      {"li in dt in li", "M " + Repeated("<b>x</b>", 118) + "<ul><li><dt><div><li>x</li></div></dt></li></ul>" + kCover},
      {"dd in li in dd", "M " + Repeated("<b>x</b>", 118) + "<dl><dd><li><div><dd>x</dd></div></li></dd></dl>" + kCover},
      {"option groups in a div", "<optgroup><div><optgroup><optgroup></optgroup></optgroup></div></optgroup>" + kCover},
      {"dialog in a paragraph", "<p><dialog>x</dialog></p>" + kCover},
      {"list item in main in a list item", "<ul><li><main><li>x</li></main></li></ul>" + kCover},
  };
}

// What the rewriter wrote comes back unchanged, whatever comes before it.
TEST(BalancedMarkup, ComesBackUnchangedAloneAndBehindLongText) {
  const std::string paddings[] = {"", std::string(16400, 'p'), Repeated("<br>", 300), Repeated("<b>pad</b>", 2000)};
  for (const Answer& answer : NestedAnswers()) {
    const std::string written = Rewritten(answer.text);
    ASSERT_FALSE(written.empty()) << answer.name;
    for (const std::string& padding : paddings)
      EXPECT_TRUE(Same(Rewritten(padding + written), padding + written)) << answer.name << ", behind " << padding.size();
    // The cover stays inside the message, written as it came.
    EXPECT_TRUE(written.ends_with(kCover)) << answer.name << ": " << written.substr(written.size() - 200);
  }
}

// Shapes that a second rewriting changed at a megabyte or more, alone and
// in two elements of the page's own (where a bubble lost its last
// elements): each comes back from it unchanged.
TEST(BalancedMarkup, LongShapesComeBackUnchanged) {
  for (const char* piece : {"<b>1<i>2</b>3</i>", "<h1>x</h1><p>y<a><b>x</a>"}) {
    const std::string written = Rewritten(Grown(piece, 1u << 20), 2);
    EXPECT_TRUE(Same(Rewritten(written, 2), written)) << piece;
    const std::string bubble = "<div class=\"msg\"><div class=\"bubble\">" + written + "</div><div class=\"mark\"></div></div>";
    EXPECT_TRUE(Same(Rewritten(bubble), bubble)) << piece << " in a bubble";
  }
}

// A table of `rows` rows of `cells` numbers each, as a chatbot writes one.
std::string Table(int rows, int cells) {
  std::string table = "<table border=1><tr>";
  for (int c = 0; c < cells; ++c) table += "<th>h" + std::to_string(c) + "</th>";
  table += "</tr>";
  for (int r = 0; r < rows; ++r) {
    table += "<tr>";
    for (int c = 0; c < cells; ++c) table += "<td>" + std::to_string(r * 7919 + c * 104729) + "</td>";
    table += "</tr>";
  }
  return table + "</table>";
}

// A long technical answer: headings, paragraphs, lists, code and tables.
std::string TechnicalAnswer(std::size_t bytes) {
  std::string out;
  for (int part = 0; out.size() < bytes; ++part) {
    out += "<h2>Part " + std::to_string(part) + "</h2><p>Some <b>bold</b>, <i>italic</i> and <code>inline()</code> "
           "text &amp; a <a href=\"https://example.org/" + std::to_string(part) + "\">link</a>.</p>";
    out += "<ul><li>first point</li><li>second point with <em>stress</em></li></ul><ol><li>step one</li><li>step "
           "two</li></ol>";
    out += "<pre><code>int main() {\n  if (a &lt; b &amp;&amp; c &gt; d) return 1;\n}\n</code></pre>";
    out += "<h3>Table " + std::to_string(part) + "</h3>" + Table(12, 4) + "<blockquote>quoted</blockquote><hr>";
  }
  return out;
}

// An honest answer under the reply cap keeps every element it has.
TEST(BalancedMarkup, HonestLongAnswersKeepEveryElement) {
  const struct {
    const char* name;
    std::string text;
  } answers[] = {
      {"12,000 rows of 10", Table(12000, 10)},
      {"20,000 rows of 10", Table(20000, 10)},
      {"90,000 rows of 2", Table(90000, 2)},
      {"technical answer", TechnicalAnswer(2u << 20)},
  };
  for (const auto& answer : answers) {
    const std::string written = Rewritten(answer.text);
    for (const char* tag : {"<td>", "<th>", "<tr>", "<table", "<h2>", "<h3>", "<li>", "<pre>", "<code>", "<b>", "<a ",
                            "<blockquote>", "<hr>"})
      EXPECT_EQ(Count(written, tag), Count(answer.text, tag)) << answer.name << ": " << tag;
  }
}

}  // namespace
