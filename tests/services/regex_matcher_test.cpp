#include "services/regex_matcher.h"

#include <gtest/gtest.h>

namespace {

using services::RegexMatcher;

struct Case {
  const char* name;
  rt::Text pattern, subject;
  bool caseSensitive, multiline, global, quoteMarker;
  rt::Text replacement, replaced;
};

TEST(RegexMatcher, MatchAndReplace) {
  const Case cases[] = {
      {"no match leaves the subject", "xyz", "abc", false, true, true, false, "", "abc"},
      {"case ignored by default", "abc", "ABC abc", false, true, true, false, "x", "x x"},
      {"case kept when asked", "abc", "ABC abc", true, true, true, false, "x", "ABC x"},
      {"first match only without global", "a", "aaa", false, true, false, false, "b", "baa"},
      {"multi-line anchors", "^a", "a\na", false, true, true, false, "b", "b\nb"},
      {"single-line anchors", "^a", "a\na", false, false, true, false, "b", "b\na"},
      {"quote marker", "#引号", "say \"hi\"", false, true, true, true, "'", "say 'hi'"},
      {"quote marker off", "#引号", "#引号\"", false, true, true, false, "", "\""},
      {"tags and entities", "<[^>]+>|&[a-z]+;", "<b>你好</b>&nbsp;!", false, true, true, false,
       "", "你好!"},
      {"a double-byte character is one", "^.$", "你", false, true, true, false, "x", "x"},
      {"groups", "(\\w+)@(\\w+)", "me@host", false, true, true, false, "$2 $1", "host me"},
      {"empty matches", "x*", "ab", false, true, true, false, "-", "-a-b-"},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    EXPECT_TRUE(m.Match(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global,
                        c.quoteMarker))
        << c.name;
    EXPECT_EQ(m.Replace(c.replacement), c.replaced) << c.name;
  }
}

TEST(RegexMatcher, MatchesOfTheLastSearch) {
  RegexMatcher m;
  ASSERT_TRUE(m.Match("b+", "你abbcb"));
  ASSERT_EQ(m.Matches().size(), 2u);
  EXPECT_EQ(m.Matches()[0].firstIndex, 2u);
  EXPECT_EQ(m.Matches()[0].value, "bb");
  EXPECT_EQ(m.Matches()[1].firstIndex, 5u);

  RegexMatcher copy = m;
  EXPECT_EQ(copy.Replace("x"), "你axcx");
  ASSERT_TRUE(m.Match("c", "ccc", false, true, false));
  EXPECT_EQ(m.Matches().size(), 1u);
  EXPECT_EQ(copy.Matches().size(), 2u);  // the copy keeps the objects it shared
}

// Positions count characters (a double-byte one is one) from 0, whatever
// came before in the subject: empty matches, line breaks, look-behind.
TEST(RegexMatcher, MatchPositions) {
  struct Found {
    std::size_t index;
    rt::Text value;
    bool operator==(const Found&) const = default;
  };
  const struct {
    const char* name;
    rt::Text pattern, subject;
    bool global;
    std::vector<Found> found;
  } cases[] = {
      {"every character", ".", "你a好b", true, {{0, "你"}, {1, "a"}, {2, "好"}, {3, "b"}}},
      {"empty matches", "x*", "你x好", true, {{0, ""}, {1, "x"}, {2, ""}, {3, ""}}},
      {"line starts", "^.", "甲\n乙\r\n丙", true, {{0, "甲"}, {2, "乙"}, {5, "丙"}}},
      {"words around GBK", "[a-z]+", "Hello 世界 WORLD", true, {{0, "Hello"}, {9, "WORLD"}}},
      {"look-behind", "(?<=你)好", "你好你好", true, {{1, "好"}, {3, "好"}}},
      {"first only", "b", "中abcb", false, {{2, "b"}}},
      {"no match", "z", "中文", true, {}},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.Match(c.pattern, c.subject, false, true, c.global)) << c.name;
    std::vector<Found> found;
    for (const auto& match : m.Matches()) found.push_back({match.firstIndex, match.value});
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST(RegexMatcher, EveryCharacterOfALargeSubject) {
  rt::Text subject;
  while (subject.size() < 200 * 1024) subject += "中ab";
  const std::size_t characters = subject.size() / 4 * 3;
  RegexMatcher m;
  ASSERT_TRUE(m.Match(".", subject));
  ASSERT_EQ(m.Matches().size(), characters);
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, characters - 3, characters - 1}) {
    EXPECT_EQ(m.Matches()[i].firstIndex, i);
    EXPECT_EQ(m.Matches()[i].value, i % 3 == 0 ? "中" : i % 3 == 1 ? "a" : "b");
  }
  EXPECT_EQ(m.Replace(), "");
}

TEST(RegexMatcher, Failures) {
  RegexMatcher m;
  EXPECT_EQ(m.Replace(), "");  // before any match
  EXPECT_FALSE(m.Match("(ab", "ab"));
  EXPECT_EQ(m.Replace(), "");
  EXPECT_TRUE(m.Matches().empty());
  EXPECT_TRUE(m.Match("a", "a"));
  EXPECT_EQ(m.Replace(), "");
}

TEST(RegexMatcher, CatastrophicBacktrackingStopsAtTheMatchLimit) {
  RegexMatcher m;
  rt::Text subject(40, 'a');
  subject += "!";
  EXPECT_FALSE(m.Match("(a|aa)+$", subject));
  EXPECT_EQ(m.Replace(), "");
  EXPECT_FALSE(m.Match("^(\\w+\\s?)*$", rt::Text(30, 'w') + "#"));
  // The same patterns on subjects that match at once work.
  EXPECT_TRUE(m.Match("(a|aa)+$", rt::Text(40, 'a')));
  EXPECT_EQ(m.Replace("x"), "x");
}

}  // namespace
