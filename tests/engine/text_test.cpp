// Name folding, the byte search under every query, and the UTF-16 strings
// of the SDK.
#include <gtest/gtest.h>

#include <random>

#include "engine/fold.h"
#include "engine/query.h"
#include "engine/utf.h"

namespace engine {
namespace {

bool Matches(const std::string& name, const std::string& query) {
  std::string folded;
  FoldName(name, folded);
  std::vector<std::string> words;
  if (!ParseQuery(query, words)) return false;
  for (const std::string& word : words)
    if (folded.find(word) == std::string::npos) return false;
  return true;
}

TEST(Fold, CaseAndDiacriticsAreIgnoredEverywhere) {
  struct Case {
    const char* name;
    const char* query;
    bool match;
  } cases[] = {
      {"Report.TXT", "report.txt", true},  {"ПРИВЕТ мир", "привет", true},   {"ΣΟΦΙΑ", "σοφια", true},
      {"Café au lait", "cafe", true},      {"Cafe", "café", true},          {"ÅNGSTRÖM", "angstrom", true},
      {"naïve", "NAIVE", true},            {"Straße", "STRASSE", true},     {"文档 草稿", "草稿", true},
      {"文档 草稿", "文档 草稿", true},    {"文档", "文件", false},          {"photo 2024", "2024 photo", true},
      {"photo", "photo 2024", false},      {"e\xcc\x81t\xc3\xa9", "ete", true},  // decomposed marks
      {"bad\xff name", "\xff", true},      {"abc", "", true},               {"abc", "   ", true},
      {"ÉCOLE", "école", true},            {"x", "xy", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.name, c.query), c.match) << c.name << " / " << c.query;
}

TEST(Query, WordsAreFoldedOnceAndBounded) {
  struct Case {
    std::string query;
    bool can_match;
    std::vector<std::string> words;
  } cases[] = {
      {"Photo photo PHOTO", true, {"photo"}},
      {"e ex e", true, {"ex"}},                       // a word inside another adds nothing
      {"报告 报", true, {"报告"}},
      {"ab bc", true, {"ab", "bc"}},
      {"  ", true, {}},
      {std::string("a\0b", 3), false, {}},          // no name holds a zero byte
      {std::string("\0", 1), false, {}},
      {std::string(kLongestName, 'x'), true, {std::string(kLongestName, 'x')}},
      {std::string(kLongestName + 1, 'x'), false, {}},  // longer than any name
      {std::string(kLongestName + 1, 'x') + " " + std::string(kLongestName, 'x'), false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    EXPECT_EQ(ParseQuery(c.query, words), c.can_match) << c.query.size();
    if (c.can_match) {
      EXPECT_EQ(words, c.words) << c.query;
    }
  }
  // The same word thirty thousand times is one word; many different ones
  // are all kept, up to more than a name could hold.
  std::string repeated;
  for (int i = 0; i < 30000; ++i) repeated += "e ";
  std::vector<std::string> words;
  EXPECT_TRUE(ParseQuery(repeated, words));
  EXPECT_EQ(words, std::vector<std::string>{"e"});
  for (size_t count : {size_t(65), size_t(70), kLongestName}) {
    std::string distinct;
    for (size_t i = 0; i < count; ++i) distinct += "w" + std::to_string(100000 + i) + " ";
    EXPECT_TRUE(ParseQuery(distinct, words)) << count;
    EXPECT_EQ(words.size(), count);
    distinct += "w" + std::to_string(100000 + count);
    EXPECT_EQ(ParseQuery(distinct, words), count < kLongestName) << count;
  }
}

// Random queries over random names: the kept words match exactly the names
// that hold every word of the query as written (many words, repeats, words
// inside others, bytes that are not UTF-8).
TEST(Query, KeptWordsMatchWhatEveryWordMatches) {
  std::mt19937 rng(7);
  const char* pieces[] = {"a", "b", "ab", "ba", "abc", "\xc3\xa9", "\xff", "E", "\xe6\x96\x87"};
  auto random_text = [&](size_t parts, bool spaces) {
    std::string out;
    for (size_t k = 0; k < parts; ++k) {
      out += pieces[rng() % std::size(pieces)];
      if (spaces && rng() % 3 == 0) out += ' ';
    }
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string name = random_text(1 + rng() % 30, false), query = random_text(rng() % (round % 10 ? 20 : 600), true);
    std::string folded_name;
    FoldName(name, folded_name);
    bool every = true;
    for (size_t i = 0; i <= query.size();) {
      size_t j = std::min(query.find(' ', i), query.size());
      std::string word;
      FoldName(query.substr(i, j - i), word);
      every = every && folded_name.find(word) != std::string::npos;
      i = j + 1;
    }
    ASSERT_EQ(Matches(name, query), every) << round;
  }
}

TEST(Fold, NoZeroByteAndInvalidBytesKept) {
  std::string folded;
  FoldName(std::string("A\xc3\x28\xff", 4), folded);
  EXPECT_EQ(folded, std::string("a\xc3\x28\xff", 4));
}

// Every level of vector instructions this processor has; long haystacks
// so that the widest loads run, and needles up to past a vector's width.
TEST(FindBytes, AgreesWithAPlainSearchAtEachLevel) {
  std::vector<Simd> levels{Simd::kSse2};
  if (__builtin_cpu_supports("avx2")) levels.push_back(Simd::kAvx2);
  if (__builtin_cpu_supports("avx512bw")) levels.push_back(Simd::kAvx512);
  EXPECT_EQ(levels.back(), BestSimd());
  for (Simd simd : levels) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
      std::string hay(rng() % 600, 'a');
      for (char& c : hay) c = "abc\0d"[rng() % 5];
      std::string needle(1 + rng() % (round % 10 == 0 ? 80 : 6), 'a');
      for (char& c : needle) c = "abcd"[rng() % 4];
      if (round % 10 == 0 && hay.size() > needle.size() + 200) hay.replace(150 + rng() % 50, needle.size(), needle);
      const char* hit = FindBytes(hay.data(), hay.data() + hay.size(), needle, simd);
      size_t want = hay.find(needle);
      ASSERT_EQ(hit - hay.data(), static_cast<ptrdiff_t>(want == std::string::npos ? hay.size() : want))
          << "level " << static_cast<int>(simd) << " round " << round;
    }
  }
}

TEST(Utf, NamesRoundTripThroughUtf16EvenWhenNotUtf8) {
  const std::string names[] = {"plain", "中文 名字", "emoji \xf0\x9f\x98\x80", "bad\xff\xfe", "\xc0\xaf overlong",
                               "cut \xe4\xb8"};
  for (const std::string& n : names) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(n)), n);
  EXPECT_EQ(Utf8ToUtf16("中"), u"中");
  EXPECT_EQ(Utf8ToUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\xff"), std::u16string(u"a\xdcff"));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");  // a lone high surrogate
}

}  // namespace
}  // namespace engine
