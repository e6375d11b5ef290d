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

// Characters of every length, and those that cannot be converted, come out
// the same wherever they fall in a long text.
TEST(Codepage, LongTextsConvertAsTheirPartsDo) {
  const std::string gbk = "a\xB2\xBB\xCA\x5C" "b\xFF";   // one byte, two characters, an undecodable byte
  const std::string utf8 = "x\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD\xC3\xA9";  // x 中 😀 U+FFFD é
  const std::u16string utf16 = u"y\u4E2D\U0001F600\uFFFD";
  std::string longGbk, longUtf8;
  std::u16string longUtf16;
  for (int i = 0; i < 300; ++i) longGbk += gbk, longUtf8 += utf8, longUtf16 += utf16;
  std::string fromGbk, toGbk, fromUtf16;
  for (int i = 0; i < 300; ++i) {
    fromGbk += codepage::GbkToUtf8(gbk);
    toGbk += codepage::Utf8ToGbk(utf8);
    fromUtf16 += codepage::Utf16ToGbk(utf16);
  }
  EXPECT_EQ(codepage::GbkToUtf8(longGbk), fromGbk);
  EXPECT_EQ(codepage::Utf8ToGbk(longUtf8), toGbk);
  EXPECT_EQ(codepage::Utf16ToGbk(longUtf16), fromUtf16);
  // A character cut at the very end is replaced once.
  EXPECT_EQ(codepage::GbkToUtf8(longGbk + "\xB2"), fromGbk + "\xEF\xBF\xBD");
}

TEST(Codepage, CharacterLength) {
  const std::string s = "a\xB2\xBB" "b\xB2";
  EXPECT_EQ(codepage::GbkCharLength(s, 0), 1u);
  EXPECT_EQ(codepage::GbkCharLength(s, 1), 2u);
  EXPECT_EQ(codepage::GbkCharLength(s, 3), 1u);
  EXPECT_EQ(codepage::GbkCharLength(s, 4), 1u);  // lead byte without a trail
}

}  // namespace
