#include "chat/code_page_routines.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageRoutines, Conversions) {
  EXPECT_EQ(chat::GbkToUtf8("中a"), "\xE4\xB8\xAD" "a");
  EXPECT_EQ(chat::Utf8ReplyToGbk("\xE4\xB8\xAD" "a"), "中a");
  EXPECT_EQ(chat::GbkToUtf8(""), "");
  // A character GBK cannot hold comes out as the default character.
  EXPECT_EQ(chat::Utf8ReplyToGbk("x\xF0\x9F\x98\x80y"), "x?y");
  EXPECT_EQ(chat::CodePageToUtf16("a", 65001), (rt::Bytes{0x61, 0, 0, 0}));
  EXPECT_EQ(chat::Utf16ToCodePage(rt::Bytes{0x2D, 0x4E, 0x61, 0, 0, 0, 0x62, 0}), "中a");
}

TEST(CountOccurrences, Table) {
  struct Case {
    rt::Text text, search;
    bool caseSensitive;
    int expected;
  } cases[] = {
      {"detailurl x detailurl", "detailurl", false, 2},
      {"DetailURL detailurl", "detailurl", false, 2},
      {"DetailURL detailurl", "detailurl", true, 1},
      {"", "a", false, 0},
      {"abc", "", false, 0},
      {"aaaa", "aa", false, 2},
      {"\xB1\x61" "a", "a", false, 1},  // the first "a" is a second byte
  };
  for (const auto& c : cases) EXPECT_EQ(chat::CountOccurrences(c.text, c.search, c.caseSensitive), c.expected) << c.text;
}

}  // namespace
