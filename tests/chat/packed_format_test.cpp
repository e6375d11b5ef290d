/*
 * Tests pin down the byte-level rules of the packed chat format. They cover the four fixed 43-byte
 * separators, splitting data on a separator, reading a piece as zero-terminated text, parsing
 * counts with clamping and full-width digits, the digest helpers' hex output and buffer sizes, and
 * encode/decode transforms that return the input bytes. Hex and View adapt strings for comparison
 * and for the ByteView-based functions. Each test is table-driven, and every case reports its
 * input on failure.
 */
#include "chat/packed_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/system/hash.h"

namespace {

using chat::ByteView;

// Renders each byte as two uppercase hex digits separated by spaces, so 0xA3 then 0x25 becomes "A3
// 25", matching the tables below.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    // High nibble first, then low nibble.
    out += {kDigits[b >> 4], kDigits[b & 15]};
  }
  return out;
}

// Reinterprets the chars as unsigned bytes without copying, so the view is valid only while s's
// storage lives.
ByteView View(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(PackedFormat, SeparatorsAreTheFixedGbkBytes) {
  struct Case {
    std::string_view separator;
    const char* bytes;
  } cases[] = {
      {chat::kFieldSeparator,
       "25 23 64 6A 64 A3 A4 25 26 25 A1 AD A1 AD 6A A3 A4 25 25 26 2A A1 AD A1 AD 26 25 25 A3 A4 A3 A4 23 26 2A 5E "
       "25 24 24 23 6A 64 25"},
      {chat::kPictureSeparator,
       "25 A3 A1 40 23 A3 A4 25 A1 AD A1 AD 73 72 67 26 2A A3 A8 23 A3 A4 73 64 72 67 A1 AD A1 AD 26 2A 25 67 A1 AD "
       "67 67 A1 AD 26 2A 25"},
      {chat::kSoundSeparator,
       "25 A3 A1 40 23 A3 A4 25 A1 AD A1 AD 73 72 67 26 66 74 68 35 73 64 72 67 72 67 A1 AD A1 AD 26 2A 25 67 A1 AD "
       "67 67 A1 AD 26 2A 25"},
      {chat::kRecordSeparator,
       "25 26 A3 A8 A1 AA A1 AA 4E 49 55 48 4E 55 49 4F A3 A8 2A 59 68 4A 48 4B A3 A8 2A A1 AD A1 AD 26 49 59 68 69 "
       "A3 A4 A1 AD A1 AD 25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.separator.size(), 43u);
    EXPECT_EQ(Hex(c.separator), c.bytes);
  }
}

TEST(PackedFormat, SplitRule) {
  // "|" stands for the separator in these cases.
  struct Case {
    std::string data;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a|b", {"a", "b"}},
      {"a|b|", {"a", "b"}},  // a trailing separator adds no piece
      {"|a|b", {"", "a", "b"}},
      {"a||b", {"a", "", "b"}},
      {"|", {""}},
      {"||", {"", ""}},
      {"a|b||", {"a", "b", ""}},
  };
  const std::string sep(chat::kPictureSeparator);
  for (const Case& c : cases) {
    std::string data;
    // Example: "a|b" becomes 'a', the 43 separator bytes, then 'b', which is 45 bytes in total.
    for (char ch : c.data) data += ch == '|' ? sep : std::string(1, ch);
    std::vector<std::string> got;
    // Each piece is copied into a string because the views point into data, which is rebuilt on
    // every iteration.
    for (ByteView piece : chat::SplitBytes(View(data), sep))
      got.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
    EXPECT_EQ(got, c.pieces) << c.data;
  }
}

TEST(PackedFormat, SplitCutsAtNonOverlappingOccurrencesFromTheStart) {
  struct Case {
    std::string data, separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"aaa", "aa", {"", "a"}},
      {"aaaa", "aa", {"", ""}},
      {"xabab", "abab", {"x"}},
      {std::string("p\0q|r", 5), "|", {std::string("p\0q", 3), "r"}},  // bytes, not text
  };
  // For "aaa" split on "aa", the first match is at 0, leaving "" before it and "a" after it.
  // Scanning resumes past the match, so the overlapping match at 1 is never used. "aaaa" gives two
  // empty pieces because the trailing separator adds none.
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (ByteView piece : chat::SplitBytes(View(c.data), c.separator))
      got.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
    EXPECT_EQ(got, c.pieces) << c.data;
  }
}

TEST(PackedFormat, PieceTextEndsAtTheFirstZeroByte) {
  // The explicit length keeps the embedded zero byte, which the single-argument string_view
  // constructor would drop.
  EXPECT_EQ(chat::PieceText(View(std::string_view("ab\0cd", 5))), "ab");
  EXPECT_EQ(chat::PieceText(View("")), "");
}

TEST(PackedFormat, TextIsComparesUpToTheFirstZeroByte) {
  struct Case {
    std::string_view piece, text;
    bool same;
  } cases[] = {
      {"%tp%", "%tp%", true},          {std::string_view("%tp%\0x", 6), "%tp%", true},
      {"%tp%x", "%tp%", false},        {"%tp", "%tp%", false},
      {"%TP%", "%tp%", false},         {"", "", true},
      {std::string_view("\0", 1), "", true}, {"a", "", false},
  };
  // The comparison is case sensitive, and the piece's text before any zero byte must equal text
  // exactly, with no extra bytes.
  for (const Case& c : cases) EXPECT_EQ(chat::TextIs(View(c.piece), c.text), c.same) << c.piece;
}

TEST(PackedFormat, ReadCount) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"2", 2},         {"  2", 2},          {"\t\r\n 4", 4},     {"+7", 7},          {"-1", -1},
      {"12abc", 12},    {"1 2", 1},          {"abc", 0},          {"", 0},            {"- 3", 0},
      {"２", 2},        {"　３", 3},         {"－５", -5},        {"＋１２", 12},     {"1２3", 123},
      {"2147483647", INT_MAX},  {"2147483648", INT_MAX},  {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
  };
  // Leading whitespace, including the full-width space, is skipped. One sign is read, then digits
  // up to the first non-digit, and ASCII and full-width digits may mix. Values out of range clamp
  // to INT_MAX or INT_MIN. No digits, or a space after the sign, gives 0.
  for (const Case& c : cases) EXPECT_EQ(chat::ReadCount(c.text), c.value) << c.text;
}

TEST(PackedFormat, DigestTexts) {
  const std::string abc = "abc";
  struct Case {
    std::string got, expected;
  } cases[] = {
      {chat::Md5Hex(View(abc)), "900150983cd24fb0d6963f7d28e17f72"},
      {chat::Md5Hex(View(abc), true), "900150983CD24FB0D6963F7D28E17F72"},
      {chat::Md5Hex(View(abc), false, true), "3cd24fb0d6963f7d"},
      {chat::Md5Hex(View(abc), true, true), "3CD24FB0D6963F7D"},
      {chat::Md5Hex(View("")), "d41d8cd98f00b204e9800998ecf8427e"},
      {chat::ComputeHash(View(abc), sys::kHashMd5, 16), "900150983CD24FB0D6963F7D28E17F72"},
      // A longer buffer keeps its zeroed tail; a shorter one cannot take the digest.
      {chat::ComputeHash(View(abc), sys::kHashMd5, 18), "900150983CD24FB0D6963F7D28E17F720000"},
      {chat::ComputeHash(View(abc), sys::kHashMd5, 15), ""},
      {chat::ComputeHash(View(abc), sys::kHashMd5, 0), ""},
      {chat::ComputeHash(View(abc), sys::kHashMd5, -16), ""},
      {chat::ComputeHash(View(abc), sys::kHashMd5, INT_MAX), ""},
      {chat::ComputeHash(View(abc), sys::kHashSha1, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {chat::ComputeHash(View(abc), 0x1234, 16), ""},
  };
  // Md5Hex's second flag selects uppercase, and its third gives the middle 16 hex characters.
  // ComputeHash returns an empty string for sizes below the digest length, zero, negative or
  // INT_MAX sizes, and unknown algorithm ids.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(PackedFormat, TransformsPassTheBytesThrough) {
  // Covers empty input, zero and 0xFF bytes, and a 1000-byte run.
  for (const rt::Bytes& data : {rt::Bytes{}, rt::Bytes{0, 1, 0xFF}, rt::Bytes(1000, 0x25)}) {
    EXPECT_EQ(chat::DecodePackedData(data, chat::kTransformKey), data);
    // Encoding with an unrelated key also returns the input unchanged.
    EXPECT_EQ(chat::EncodePackedData(data, "any other key"), data);
  }
  const std::string key = chat::kTransformKey;
  // Only the key's length and lowercase hex alphabet are checked, not its value.
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
