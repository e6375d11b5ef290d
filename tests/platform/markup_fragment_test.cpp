// One message's markup made to stand alone: markup a chatbot or a user can
// send that would otherwise hide, swallow or restyle the messages after it.
#include "platform/markup/fragment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "platform/codepage/codepage.h"

namespace {

std::string Gbk(const std::string& utf8) { return codepage::Utf8ToGbk(utf8); }
std::string Balanced(const std::string& utf8) { return codepage::GbkToUtf8(markup::StandAloneFragment(Gbk(utf8))); }

struct Case {
  const char* name;
  const char* in;
  const char* out;
};

const Case kCases[] = {
    {"open comment", "before<!--hidden", "before"},
    {"closed comment", "a<!-- c -->b", "ab"},
    {"plaintext", "<plaintext>x<b>y</b>", "<pre>x&lt;b&gt;y&lt;/b&gt;</pre>"},
    {"xmp", "<xmp><i>lit</i></xmp>after", "<pre>&lt;i&gt;lit&lt;/i&gt;</pre>after"},
    {"textarea", "<textarea rows=2>x<div>", "<textarea rows=2>x&lt;div&gt;</textarea>"},
    {"script", "<script>a()</script>shown", "shown"},
    {"script escape", "<script><!--<script>", ""},
    {"style", "<style>body{display:none}</style>shown", "shown"},
    {"title", "<title>t", ""},
    {"noscript", "<noscript><b>n</b></noscript>shown", "shown"},
    {"frame", "<iframe src=http://127.0.0.1:9/>inside</iframe>shown", "shown"},
    {"object and sound", "<object data=x><param name=a>fallback</object><EMBED src=a.amr>", "fallback<EMBED src=a.amr>"},
    {"form", "<form action=x><input name=q></form>", "<input name=q>"},
    {"drawing", "<svg><style>x</style><foreignObject><b>f</b></foreignObject></svg>shown", "shown"},
    {"page elements", "<meta http-equiv=refresh content=0><base href=x><link rel=stylesheet href=x>a", "a"},
    {"body and html tags", "<body bgcolor=navy><html hidden>a", "a"},
    {"stray end tag", "</div></div>after", "after"},
    {"unclosed tags", "<b>bold<i>both", "<b>bold<i>both</i></b>"},
    // Closed where the text closes them, for every size of message alike.
    {"misnested tags", "<b>1<i>2</b>3</i>", "<b>1<i>2</i></b>3"},
    {"implied paragraphs", "<p>a<p>b", "<p>a</p><p>b</p>"},
    {"picture named as a document property", "<IMG name=body src=x alt='a'>", "<img src=\"x\" alt=\"a\">"},
    {"unclosed link", "<a href=\"x\">link", "<a href=\"x\">link</a>"},
    {"vertical tab in a name", "<x\vy>z", "<x\vy>z</x\vy>"},
    {"empty end tag before a start tag", "</><i</i>x", "<i</i>x</i<>"},
    {"position fixed", "<div style=\"position:fixed;top:0\">x", "<div style=\"position:fixed;top:0\">x</div>"},
    {"nested tables", "<table><tr><td><table><tr><td>in",
     "<table><tbody><tr><td><table><tbody><tr><td>in</td></tr></tbody></table></td></tr></tbody></table>"},
    {"text in a table", "<table>t<tr><td>c</table>", "t<table><tbody><tr><td>c</td></tr></tbody></table>"},
    {"unfinished tag", "a<b class=\"x", "a"},
    {"unfinished end tag", "a</", "a&lt;/"},
    {"line ends and references kept", "a\r\nb&amp;c&b=2<br>", "a\r\nb&amp;c&b=2<br>"},
    {"leading line feed of a pre", "<pre>\n\nx", "<pre>\n\nx</pre>"},
    {"chinese", "中文<b>粗", "中文<b>粗</b>"},
    {"character GBK cannot hold", "<textarea>&#x1F600;<", "<textarea>&#x1F600;&lt;</textarea>"},
    {"a bubble as the builder writes it",
     "<div class=\"msg\"><div class=\"usermsg\"><div class=\"time\">9：5</div><div class=\"head_left\">"
     "<a href=\"vuva://{1}/\"target=_blank><img border=\"0\"src=\"pic_tl.png\"width=\"40\"height=\"40\"></a></div>"
     "<div class=\"nick_left\"><FONT color=FFFFFF></FONT></div><div class=\"bubble_left\">新闻\r\n链接：x</div>"
     "<div class=\"msgmark_left\"><img border=\"0\"src=\"\"></div></div></div>",
     "<div class=\"msg\"><div class=\"usermsg\"><div class=\"time\">9：5</div><div class=\"head_left\">"
     "<a href=\"vuva://{1}/\"target=_blank><img border=\"0\"src=\"pic_tl.png\"width=\"40\"height=\"40\"></a></div>"
     "<div class=\"nick_left\"><FONT color=FFFFFF></FONT></div><div class=\"bubble_left\">新闻\r\n链接：x</div>"
     "<div class=\"msgmark_left\"><img border=\"0\"src=\"\"></div></div></div>"},
};

TEST(StandAloneFragment, HostileMarkupEndsInsideItsOwnMessage) {
  for (const Case& c : kCases) {
    const std::string out = Balanced(c.in);
    EXPECT_EQ(out, c.out) << c.name;
    // The next message, read after this one, stays a message of its own.
    EXPECT_TRUE(Balanced(out + "<i>next</i>").ends_with("<i>next</i>")) << c.name;
    // What was written reads back as itself.
    EXPECT_EQ(Balanced(out), out) << c.name;
  }
}

// What the written markup opens at most at once, and the most attributes
// one of its start tags has.
struct Shape {
  int depth = 0;
  int attributes = 0;
};

Shape ShapeOf(const std::string& html) {
  static const std::set<std::string> kVoid = {"area", "br", "col", "embed", "hr", "img", "input",
                                              "source", "track", "wbr", "basefont", "keygen"};
  Shape shape;
  int depth = 0;
  for (std::size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
    const bool end = html[i + 1] == '/';
    std::size_t j = i + (end ? 2 : 1);
    std::string name;
    while (j < html.size() && !std::strchr(" \t\r\n\f/>", html[j])) name += static_cast<char>(std::tolower(html[j++]));
    int attributes = 0;
    for (char quote = 0; j < html.size() && (quote || html[j] != '>'); ++j) {
      if (quote) quote = html[j] == quote ? 0 : quote;
      else if (html[j] == '"' || html[j] == '\'') quote = html[j];
      else if (html[j] == '=') ++attributes;
    }
    if (end) --depth;
    else if (!kVoid.contains(name)) shape.depth = std::max(shape.depth, ++depth);
    shape.attributes = std::max(shape.attributes, attributes);
  }
  EXPECT_EQ(depth, 0) << "unbalanced";
  return shape;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// `head` followed by a number and '>', `times` times.
std::string Numbered(const std::string& head, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += head + std::to_string(i) + ">";
  return out;
}

std::string Attributes(int count) {
  std::string tag = "<p";
  for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=1";
  return tag + ">x";
}

// Answers that crashed the program (the parser frees its tree by recursion)
// or kept it busy for a minute (its work per tag grows with what is open).
TEST(StandAloneFragment, HostileShapesAreBoundedInDepthAndAttributes) {
  const struct {
    const char* name;
    std::string in;
    const char* kept;  // text that must survive
  } cases[] = {
      {"a million <x>", Repeated("<x>", 1000000) + "end", "end"},
      {"300,000 nested spans", Repeated("<span>", 300000) + "deep", "deep"},
      {"100,000 nested divs", Repeated("<div>", 100000) + "deep", "deep"},
      {"nested tables", Repeated("<table><tr><td>", 50000) + "cell", "cell"},
      {"formatting reopened in every paragraph", Numbered("<b id=", 5000) + Repeated("<p>para", 20000), "para"},
      {"one tag with 100,000 attributes", Attributes(100000), "x"},
  };
  for (const auto& c : cases) {
    const std::string out = Balanced(c.in);
    const Shape shape = ShapeOf(out);
    EXPECT_LE(shape.depth, 128) << c.name;
    EXPECT_LE(shape.attributes, 64) << c.name;
    EXPECT_NE(out.find(c.kept), std::string::npos) << c.name;
    EXPECT_TRUE(Balanced(out + "<i>next</i>").ends_with("<i>next</i>")) << c.name;
  }
}

// A message of nothing but tags keeps every element: the bounds stop depth,
// attributes and formatting, never the count of ordinary elements.
TEST(StandAloneFragment, EveryOrdinaryElementIsKept) {
  const std::string in = Repeated("<p>x", 300000);
  const std::string out = Balanced(in);
  EXPECT_EQ(Count(out, "<p>"), 300000);
  EXPECT_EQ(Count(out, "x"), 300000);
}

// A long message is balanced before the parser sees it; ordinary markup
// comes out as it does in a short one.
TEST(StandAloneFragment, LongMessagesAreWrittenAsShortOnesAre) {
  const char* const pieces[] = {
      kCases[std::size(kCases) - 1].in,  // a bubble as the builder writes it
      "<p>para",
      "<ul><li>a<li>b</ul>",
      "<ol><li><p>a<li>b</ol>",
      "<table><tr><td>a<td>b<tr><th>c</table>",
      "<dl><dt>t<dd>d</dl>",
      "<select><option>a<option>b</select>",
      "<h1>title</h1><pre>\nx</pre>",
      "<FONT color=red>red</FONT><br>",
      "<a href=\"x\">link</a> &amp; <img src=\"y\">",
      "中文<b>粗</b>",
      "a<!-- c -->b",
      "<script>a()</script>shown",
      "<xmp><i>lit</i></xmp>",
      "<textarea>x<div></textarea>",
      "<div>a<p>b</div>",
  };
  for (const char* piece : pieces) {
    const std::string one = Balanced(piece);
    EXPECT_EQ(Balanced(Repeated(piece, 2000)), Repeated(one, 2000)) << piece;
  }
}

TEST(StandAloneFragment, ModerateNestingIsWrittenInFull) {
  std::string in, closed;
  for (int i = 0; i < 100; ++i) in += "<span>", closed += "</span>";
  in += Repeated("<br>", 300) + "deep";
  EXPECT_EQ(Balanced(in), in + closed);
}

// Markup the parser alone read as another tree each time (misnested links,
// formatting and objects, found by fuzzing) is written so that it reads
// back as itself, and holds no NUL.
TEST(StandAloneFragment, MarkupThatMovedReadsBackAsItselfWithoutNul) {
  const std::string in(
      "<a=x><a hrx><a><b><object></b><b><obje\x00<bcf=x><a href=x><j<b><b><o/b><b><o><b><ob\x00\x02\x82<ob</b"
      "><b><b><obj<</><b><b>b><o/b><b><o><b<b><obj<</b><b><b><o/b><b><o><b><ob\x00<ob/b><b><b><obj<<"
      "<b><b><o<b><o><b><ob\xff\x03\x82<bject>/b><b><b><obj<otb>><o/b><b><o><b><objec<b><b><oj<<<b><b><o/b"
      "><b><o><b><ob\x00\x02\x82<o><b><b><o<ot></b><</b><b><b><o/b><b><o><b><ob</<b><b><obj<</b><b><b><o/b"
      "><b><o><b><ob\x00\x02\x82<ob/b><b><b><obj<otb>><o/b><b><o><b><obobject></b><b><b><obj<</b><b><b><o/"
      "b><b><o><b><ob\x00\x02\x82<objec>/b><b><b><obj<ob>",
      491);
  const std::string out = Balanced(in);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_EQ(Balanced(out), out);
  EXPECT_TRUE(Balanced(out + "<i>next</i>").ends_with("<i>next</i>"));
}

// Text cut short or holding NUL bytes is never read past its end nor
// written with a NUL.
TEST(StandAloneFragment, ReferencesAndNulBytesAreWrittenSafely) {
  using namespace std::string_literals;
  EXPECT_EQ(Balanced("<&#6666666666"), "&lt;&#6666666666");
  EXPECT_EQ(Balanced("<b\0>x</b\0>"s), "<b?>x</b?>");
  const std::string nul = "a\0<b\0 c\0=\0>\0</b\0>\0<x\0>\0"s;
  for (const std::string& in : {nul, Repeated(nul, 20000)}) EXPECT_EQ(Balanced(in).find('\0'), std::string::npos);
}

TEST(StandAloneFragment, EmptyAndPlainTextStayAsTheyAre) {
  EXPECT_EQ(markup::StandAloneFragment(""), "");
  const std::string gbk = Gbk("你好！ plain text, 1 < 2 & 3 > 2");
  EXPECT_EQ(codepage::GbkToUtf8(markup::StandAloneFragment(gbk)), "你好！ plain text, 1 &lt; 2 & 3 > 2");
}

}  // namespace
