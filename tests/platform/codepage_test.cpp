#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string gbk;
  std::string utf8;
};

TEST(Codepage, GbkAndUtf8RoundTrip) {
  const Case cases[] = {
      {"ascii", "abc 123", "abc 123"},
      {"chinese", "\xB2\xBB\xC4\xDC\xD6\xD8\xB8\xB4\xD4\xCB\xD0\xD0", "不能重复运行"},
      {"trail byte is a backslash", "\xCA\x5C", "蔦"},
      {"euro sign of code page 936", "\x80", "€"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codepage::GbkToUtf8(c.gbk), c.utf8) << c.name;
    EXPECT_EQ(codepage::Utf8ToGbk(c.utf8), c.gbk) << c.name;
  }
}

TEST(Codepage, UndecodableInputIsReplaced) {
  EXPECT_EQ(codepage::ToUtf16(codepage::kUtf8, "a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(codepage::Utf8ToGbk("a\xFF" "b"), "a?b");
  // A lead byte cut off at the end of the input.
  EXPECT_EQ(codepage::GbkToUtf16("a\xB2"), u"a\uFFFD");
  // A character that GBK cannot hold.
  EXPECT_EQ(codepage::Utf16ToGbk(u"x\U0001F600y"), "x?y");
}

TEST(Codepage, CharacterLength) {
  const std::string s = "a\xB2\xBB" "b\xB2";
  EXPECT_EQ(codepage::GbkCharLength(s, 0), 1u);
  EXPECT_EQ(codepage::GbkCharLength(s, 1), 2u);
  EXPECT_EQ(codepage::GbkCharLength(s, 3), 1u);
  EXPECT_EQ(codepage::GbkCharLength(s, 4), 1u);  // lead byte without a trail
}

}  // namespace
