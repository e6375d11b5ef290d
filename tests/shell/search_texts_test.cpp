#include "shell/search_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchTexts, SizeTexts) {
  const struct {
    long long size;
    const char* text;
  } cases[] = {
      {0, "0 Bytes"},
      {500, "500 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {1048575, "1023.999 KB"},
      {1073741823, "1024 MB"},  // rounds up to 1024 but stays in MB
      {1048576, "1 MB"},
      {1234567, "1.177 MB"},
      {1073741824, "1 GB"},
      {1610612736, "1.5 GB"},
      {5497558138880LL, "5120 GB"},  // no larger unit
      {1025, "1.001 KB"},
      {1024 + 512 + 1, "1.501 KB"},
      {2047, "1.999 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text) << c.size;
}

TEST(SearchTexts, SizeUnitsAndScaledValues) {
  EXPECT_EQ(SizeUnitText(1023), "Bytes");
  EXPECT_EQ(SizeUnitText(1024), "KB");
  EXPECT_EQ(SizeUnitText(1048576), "MB");
  EXPECT_EQ(SizeUnitText(1073741824), "GB");
  EXPECT_DOUBLE_EQ(ScaledSizeValue(1536), 1.5);
  EXPECT_DOUBLE_EQ(ScaledSizeValue(3 * 1048576), 3.0);
}

TEST(SearchTexts, HalvesRoundAwayFromZero) {
  // 2112 bytes are exactly 2.0625 KB (printf's own rounding would give 2.062).
  EXPECT_EQ(SizeText(2112), "2.063 KB");
  EXPECT_EQ(SizeText(1024 * 2112), "2.063 MB");
}

TEST(SearchTexts, FileTitleWithoutExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/home/a/report.txt", "report"},
      {"/home/a/archive.tar.gz", "archive.tar"},
      {"/home/a/.profile", ""},
      {"/home/a/Makefile", "Makefile"},
      {"/home/a.b/Makefile", "Makefile"},  // a dot in a folder is not the name's
      {"notes.md", "notes"},
      {"/home/a/", ""},
      {"/home/a/报告.doc", "报告"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTitleWithoutExtension(c.path), c.title) << c.path;
}

TEST(SearchTexts, StatusTextBytes) {
  // "共" 3 "个对象\r\n搜索耗时：" 12 "ms" in GBK.
  const rt::Text expected =
      "\xB9\xB2"
      "3"
      "\xB8\xF6\xB6\xD4\xCF\xF3\r\n\xCB\xD1\xCB\xF7\xBA\xC4\xCA\xB1\xA3\xBA"
      "12"
      "ms";
  EXPECT_EQ(SearchStatusText(3, 12), expected);
  EXPECT_EQ(SearchStatusText(0, 0).substr(0, 9), "\xB9\xB2" "0" "\xB8\xF6\xB6\xD4\xCF\xF3");
  EXPECT_EQ(SearchStatusText(400000, 7), "共400000个对象\r\n搜索耗时：7ms");
}

rt::Bytes Utf16(std::u16string_view text) {
  rt::Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

TEST(SearchTexts, TextToUtf16Bytes) {
  EXPECT_TRUE(TextToUtf16Bytes("").empty());
  EXPECT_TRUE(TextToUtf16Bytes("", true).empty());
  EXPECT_EQ(TextToUtf16Bytes("ab"), Utf16(std::u16string_view(u"ab", 3)));
  EXPECT_EQ(TextToUtf16Bytes("ab", true), Utf16(u"ab"));
  EXPECT_EQ(TextToUtf16Bytes("本地"), Utf16(std::u16string_view(u"本地", 3)));
  EXPECT_EQ(TextToUtf16Bytes("报告.txt", true), Utf16(u"报告.txt"));
}

TEST(SearchTexts, Utf16ToGbk) {
  EXPECT_EQ(Utf16ToGbk({}), "");
  EXPECT_EQ(Utf16ToGbk(Utf16(u"报告.txt")), "报告.txt");
  // A zero-filled buffer: the text ends at the first zero.
  rt::Bytes buffer = Utf16(u"/tmp/a");
  buffer.resize(1024, 0);
  EXPECT_EQ(Utf16ToGbk(buffer), "/tmp/a");
  EXPECT_EQ(Utf16ToGbk(Utf16(std::u16string_view(u"ab\0cd", 5))), "ab");
  // A letter and its combining mark are composed first (GBK has "é").
  EXPECT_EQ(Utf16ToGbk(Utf16(u"Cafe\u0301.txt")), "Caf\xA8\xA6.txt");
  // Characters GBK lacks become "?".
  EXPECT_EQ(Utf16ToGbk(Utf16(u"a\U0001F600b")), "a?b");
}

TEST(SearchTexts, WideStringToText) {
  EXPECT_EQ(WideStringToText(nullptr), "");
  EXPECT_EQ(WideStringToText(u""), "");
  EXPECT_EQ(WideStringToText(u"/home/用户"), "/home/用户");
}

TEST(SearchTexts, QueryEscapeKeepsTheTextOneQueryValue) {
  EXPECT_EQ(QueryEscape("abc-._~09"), "abc-._~09");
  EXPECT_EQ(QueryEscape("C# & C++ 100%"), "C%23%20%26%20C%2B%2B%20100%25");
  EXPECT_EQ(QueryEscape("天气"), "天气");
  // "\\" can be the second byte of a GBK character; that byte is never escaped.
  EXPECT_EQ(QueryEscape("\x95\x5C" "a b"), "\x95\x5C" "a%20b");
  EXPECT_EQ(QueryEscape(""), "");
}

}  // namespace
