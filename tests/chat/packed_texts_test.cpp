/*
 * Table tests for the chat text helpers: FindAllBetween collecting trimmed items between markers
 * under BetweenOptions, TimestampText running date parts together, FileExtension taking the dotted
 * end of the last path component, and StripHtml removing tags, script and style blocks and short
 * entities. Each test walks a local array of cases. Several cases add double-byte characters whose
 * second byte equals a marker, dot or backslash, to check that matching keeps to character
 * boundaries.
 */
#include "chat/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chat::BetweenOptions;

TEST(PackedTexts, FindAllBetween) {
  // Starts from default options and lets the lambda set only the fields a case tests, so every
  // other field keeps its default.
  auto with = [](auto set) {
    BetweenOptions o;
    set(o);
    return o;
  };
  struct Case {
    std::string subject, left, right;
    BetweenOptions options;
    std::vector<std::string> items;
  } cases[] = {
      {"a[1]b[ ]c[2]", "[", "]", {}, {"1", "2"}},  // the blank item is skipped
      {"x1x2x", "x", "x", {}, {"1", "2"}},          // the right marker opens the next search
      {"x x y x", "x", "x", {}, {"y"}},             // after a blank item, right after its left marker
      {"[  a b　]", "[", "]", {}, {"a b"}},          // ASCII and full-width spaces trimmed
      {"[\ta\n]", "[", "]", {}, {"\ta\n"}},         // tabs and line breaks stay
      {"<A>1</a><a>2</A>", "<a>", "</A>", {}, {"1", "2"}},
      {"<A>1</a><a>2</A>", "<a>", "</A>", with([](auto& o) { o.caseSensitive = true; }), {"2"}},
      {"[1][22][333]", "[", "]", with([](auto& o) { o.maxLength = 3; }), {"1", "22"}},
      {"[1][ ]", "[", "]", with([](auto& o) { o.prefix = "<", o.suffix = ">"; }), {"<1>", "<>"}},
      {"[1]", "[", "]", with([](auto& o) { o.includeLeft = o.includeRight = true; }), {"[1]"}},
      {"[1][2][3]", "[", "]", with([](auto& o) { o.start = 4; }), {"2", "3"}},
      {"[1][2]", "[", "]", with([](auto& o) { o.start = 99; }), {}},
      {"[1][2", "[", "]", {}, {"1"}},
      {"no markers", "[", "]", {}, {}},
      {"[1]", "", "]", {}, {}},
      // 0x5D and 0x5B as second bytes of double-byte characters are no markers.
      {"[\x81\x5D]\x81\x5B", "[", "]", {}, {"\x81\x5D"}},
  };
  for (const Case& c : cases) {
    // The list begins with a stray item, so an exact match shows that the call empties it first
    // rather than appending. The returned count must equal the number of items found.
    std::vector<rt::Text> items = {"left over"};
    int n = chat::FindAllBetween(c.subject, c.left, c.right, items, c.options);
    EXPECT_EQ(items, c.items) << c.subject;
    EXPECT_EQ(n, static_cast<int>(c.items.size())) << c.subject;
  }
}

TEST(PackedTexts, TimestampRunsTheNumbersTogether) {
  struct Case {
    rt::DateTime time;
    const char* text;
  } cases[] = {
      {{2018, 8, 17, 9, 5, 3}, "2018817953"},
      {{2025, 12, 31, 23, 59, 59}, "20251231235959"},
      {{2018, 1, 1, 0, 0, 0}, "201811000"},
      // Two moments can read alike.
      {{2018, 11, 1, 2, 3, 4}, "20181112" "34"},
      {{2018, 1, 11, 2, 3, 4}, "20181112" "34"},
  };
  // Parts are written as plain numbers with no zero padding: 2018-08-17 09:05:03 gives 2018, 8,
  // 17, 9, 5 and 3, run together as 2018817953.
  for (const Case& c : cases) EXPECT_EQ(chat::TimestampText(c.time), c.text);
  // With no time passed in, the text still holds digits only.
  EXPECT_EQ(chat::TimestampText().find_first_not_of("0123456789"), std::string::npos);
}

TEST(PackedTexts, FileExtension) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {
      {"a.mp3", ".mp3"},
      {"C:\\sounds\\voice.amr", ".amr"},
      {"C:/x.y/voice.wav", ".wav"},
      {"C:\\x.y\\voice", ""},
      {"dir.d/file", ""},
      {"a.b.c", ".c"},
      {"file.", "."},
      {".hidden", ".hidden"},
      {"x.mp3/../../etc/passwd", ""},
      {"x.\\..\\..", "."},
      {"", ""},
      // A 0x5C second byte belongs to its character.
      {"a.\x95\x5C" "b", ".\x95\x5C" "b"},
      {"\x95\x5C.amr", ".amr"},
  };
  // Only a dot after the last slash or backslash starts an extension, so x.mp3/../../etc/passwd
  // has none. A trailing dot yields just the dot.
  for (const Case& c : cases) EXPECT_EQ(chat::FileExtension(c.path), c.extension) << c.path;
}

TEST(PackedTexts, StripHtmlRemovesTagsBlocksAndEntities) {
  struct Case {
    std::string html, text;
  } cases[] = {
      {"hi<b>there</b>", "hithere"},
      {"a<script>alert(1)</script>b", "ab"},
      {"a<SCRIPT type=x>\nline\n</script>b", "ab"},
      {"<style>p{color:red}</style>c", "c"},
      {"x&amp;y&nbsp;", "xy"},
      {"&thisistoolong;", "&thisistoolong;"},
      {"<A href=\"x\">link</A>", "link"},
      {"中文<br>文字", "中文文字"},
      {"", ""},
  };
  for (Case& c : cases) {
    rt::Text text = c.html;
    // StripHtml rewrites its argument and also returns the result, so the two must agree.
    EXPECT_EQ(chat::StripHtml(text), c.text) << c.html;
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
