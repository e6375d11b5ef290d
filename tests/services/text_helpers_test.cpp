#include "services/text_helpers.h"

#include <gtest/gtest.h>

namespace {

using services::FindInArray;
using services::RemoveDuplicateItems;
using services::TextBetween;
using services::Utf8ToGbk;
using services::ValueAfterColon;

struct BetweenCase {
  const char* name;
  rt::Text text, left, right;
  int start;
  bool ignoreCase;
  rt::Text expected;
};

TEST(TextBetween, Table) {
  const BetweenCase cases[] = {
      {"first pair", "a[b]c[d]", "[", "]", 0, false, "b"},
      {"from a later start", "a[b]c[d]", "[", "]", 4, false, "d"},
      {"start at the left marker", "a[b]c[d]", "[", "]", 2, false, "b"},
      {"start 1 or less is the beginning", "a[b]c[d]", "[", "]", -5, false, "b"},
      {"start beyond the end", "a[b]c[d]", "[", "]", 9, false, ""},
      {"right marker follows directly", "x=#1#", "=", "#", 0, false, ""},
      {"left marker missing", "ab", "z", "b", 0, false, ""},
      {"right marker missing", "ab", "a", "z", 0, false, ""},
      {"quote markers", "say \"hi\" now", "#引号", "#引号", 0, false, "hi"},
      {"quote marker inside a longer marker", "k=\"v\";", "=#引号", "#引号;", 0, false, "v"},
      {"case differs", "<A>1</A>", "<a>", "</a>", 0, false, ""},
      {"case ignored", "<A>1</A>", "<a>", "</a>", 0, true, "1"},
      {"empty right marker", "a[b]", "[", "", 0, false, ""},
      {"empty left marker matches at the beginning", "abc]d", "", "]", 0, false, "abc"},
      {"empty text", "", "[", "]", 0, false, ""},
      {"callback wrapper", "portraitCallBack({\"a\":1})", "portraitCallBack(", ")", 0, false,
       "{\"a\":1}"},
      {"chinese markers", "2026年12月12日18时41分", "日", "时", 0, true, "18"},
      // "\xB0\x5B" is one character whose second byte is "[".
      {"no match on a second byte", "\xB0[x]y[z]", "[", "]", 0, false, "z"},
      {"no case folding of a second byte", "\xB0" "a1b", "A", "b", 0, true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected) << c.name;
  }
}

TEST(TextBetween, DefaultsFromTheBeginningAndExact) {
  EXPECT_EQ(TextBetween("a[b]c[d]", "[", "]"), "b");
  EXPECT_EQ(TextBetween("<A>1</A>", "<a>", "</a>"), "");
}

TEST(ValueAfterColon, Table) {
  const struct {
    rt::Text text, expected;
  } cases[] = {
      {"Host:  h:80 ", "h:80"},
      {"no colon", ""},
      {"User-Agent:\tx\t", "\tx\t"},
      {"a:\xA1\xA1value\xA1\xA1 ", "value"},
      {"end:", ""},
      {"a:\xB0\xA1\xA1\xA1", "\xB0\xA1"},  // a full-width space after a character
  };
  for (const auto& c : cases) EXPECT_EQ(ValueAfterColon(c.text), c.expected) << c.text;
}

TEST(RemoveDuplicateItems, Table) {
  const struct {
    rt::Text text, separator, expected;
  } cases[] = {
      {"a; b; a; c; b", "; ", "a; b; c"},
      {"a;b", "; ", "a;b"},
      {"", "; ", ""},
      {"a; a", "; ", "a"},
      {"; a; ; a", "; ", "; a"},  // an empty leading piece is an item too
      {"a; b; ", "; ", "a; b"},   // nothing after a trailing separator
      {"A; a", "; ", "A; a"},
      {"甲、乙、甲", "、", "甲、乙"},
      // The separator's bytes also occur across two characters.
      {"\xB0\xA1\xA1\xA1\xB0\xA1", "\xA1\xA1", "\xB0\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveDuplicateItems(c.text, c.separator), c.expected) << c.text;
  }
}

TEST(FindInArray, Table) {
  EXPECT_EQ(FindInArray({"x", "y", "x"}, "x"), 1);
  EXPECT_EQ(FindInArray({"x", "y", "x"}, "y"), 2);
  EXPECT_EQ(FindInArray({}, "x"), -1);
  EXPECT_EQ(FindInArray({"x"}, "X"), -1);
  EXPECT_EQ(FindInArray({"x", ""}, ""), 2);
}

TEST(Utf8ToGbk, Table) {
  const struct {
    const char* name;
    std::string utf8;
    rt::Text expected;
  } cases[] = {
      {"chinese", "\xE4\xBD\xA0\xE5\xA5\xBD", "你好"},
      {"empty", "", ""},
      {"zero byte in the middle", std::string("ab\0cd", 5), "ab"},
      {"invalid utf-8", "a\xFF" "b", "a?b"},
      {"not in gbk", "\xF0\x9F\x98\x80", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(rt::ToBytes(c.utf8)), c.expected) << c.name;
  }
}

}  // namespace
