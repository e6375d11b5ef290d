#include "chat/replace_at_once.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chat::ReplaceAtOnce;
using chat::TextPair;

TEST(ReplaceAtOnce, NeverSearchesWhatItPutIn) {
  struct Case {
    std::string text;
    std::vector<TextPair> pairs;
    std::string result;
  } cases[] = {
      {"a b", {{"a", "/res/a1"}, {"b", "/res/b2"}}, "/res/a1 /res/b2"},
      {"1-2", {{"1", "x12"}, {"2", "y2"}}, "x12-y2"},
      {"%a%", {{"%a%", "%b%"}, {"%b%", "x"}}, "%b%"},  // as ReplaceTextPairs would chain: x
      {"Img IMG img", {{"img", "P"}}, "P P P"},       // letters without regard to case
      {"a\\b", {{"\\", "/"}}, "a/b"},
      {"\x95\\\\", {{"\\", "/"}}, "\x95\\/"},  // a 0x5C second byte is no backslash
      {"abc", {{"", "x"}, {"b", ""}}, "ac"},
      {"aaa", {{"aa", "b"}}, "ba"},
      {"", {{"a", "b"}}, ""},
      {"abc", {}, "abc"},
      // A short find text never cuts into a longer one that begins first or
      // at the same place, whatever the order of the pairs.
      {"src=C:/p/1.png id=1", {{"1", "ID"}, {"C:/p/1.png", "NAME"}}, "src=NAME id=ID"},
      {"xa.png a.png", {{"a.png", "A"}, {"xa.png", "X"}}, "X A"},
      {"abcd", {{"bc", "1"}, {"abcd", "2"}}, "2"},
      // Equal texts: the first pair's replacement, also when cases differ.
      {"P p", {{"p", "first"}, {"P", "second"}}, "first first"},
      // A find text that begins inside a two-byte character is no match.
      {"\xb0\x41" "A", {{"A", "z"}}, "\xb0\x41z"},
  };
  for (const Case& c : cases) {
    rt::Text out;
    ASSERT_TRUE(ReplaceAtOnce(c.text, c.pairs, 1000, out)) << c.text;
    EXPECT_EQ(out, c.result) << c.text;
  }
}

// Far more positions and find texts than one block of the walk holds: every
// occurrence of every find text goes, also across block edges.
TEST(ReplaceAtOnce, ManyFindTextsOverALongText) {
  std::vector<TextPair> pairs;
  std::string text, expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string path = "C:/pics/" + std::to_string(i) + ".png";
    pairs.push_back({path, "N" + std::to_string(i)});
    text += "<img src=\"" + path + "\">" + std::string(700, 'x');
    expected += "<img src=\"N" + std::to_string(i) + "\">" + std::string(700, 'x');
  }
  ASSERT_GT(text.size(), 2u << 20);
  rt::Text out;
  ASSERT_TRUE(ReplaceAtOnce(text, pairs, text.size(), out));
  EXPECT_EQ(out, expected);
}

TEST(ReplaceAtOnce, AResultPastTheBoundIsRefused) {
  rt::Text out;
  EXPECT_FALSE(ReplaceAtOnce(std::string(100, 'a'), {{"a", "bbbbbbbbbb"}}, 999, out));
  EXPECT_TRUE(ReplaceAtOnce(std::string(100, 'a'), {{"a", "bbbbbbbbbb"}}, 1000, out));
  EXPECT_EQ(out.size(), 1000u);
}

TEST(ReplaceAtOnce, FindTextBytesCountsEachTextOnce) {
  EXPECT_EQ(chat::FindTextBytes({{"abc", "1"}, {"ABC", "2"}, {"", "3"}, {"de", "4"}}), 5u);
}

}  // namespace
