#include "services/script_source.h"

#include <gtest/gtest.h>

namespace {

using services::MemberExpression;
using services::PathRule;
using services::ScriptStringLiteral;

TEST(ScriptStringLiteral, Table) {
  const struct {
    rt::Text text, literal;
  } cases[] = {
      {"", "\"\""},
      {"abc", "\"abc\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"'", "\"'\""},
      {"a\nb\r", "\"a\\u000Ab\\u000D\""},
      {"\xCA\x5C", "\"\xCA\x5C\""},  // a trail byte that is a backslash stays one character
      {"名字", "\"名字\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptStringLiteral(c.text), c.literal) << c.text;
}

TEST(MemberExpression, Table) {
  const struct {
    const char* name;
    rt::Text path;
    PathRule rule;
    std::optional<rt::Text> expected;
  } cases[] = {
      {"dotted", "data.name_show", PathRule::Dot, "da[\"data\"][\"name_show\"]"},
      {"index after a name", "n[6]", PathRule::Dot, "da[\"n\"][6]"},
      {"empty by the dot rule", "", PathRule::Dot, std::nullopt},
      {"empty with root", "", PathRule::DotWithRoot, "da"},
      {"empty by the bracket rule", "", PathRule::Bracket, std::nullopt},
      {"brackets", "['n'][6]", PathRule::Bracket, "da[\"n\"][6]"},
      {"double-quoted bracket", "[\"n\"].x", PathRule::Bracket, "da[\"n\"][\"x\"]"},
      {"brackets by the dot rule", "['n'][6]", PathRule::Dot, std::nullopt},
      {"dotted by the bracket rule", "a.b", PathRule::Bracket, "da[\"a\"][\"b\"]"},
      {"chinese name", "名字.值", PathRule::Dot, "da[\"名字\"][\"值\"]"},
      {"name with a trail byte [", "\xB0[", PathRule::Dot, "da[\"\xB0[\"]"},
      {"number after a dot", "list.0", PathRule::Dot, std::nullopt},
      {"leading digit", "0a", PathRule::Dot, std::nullopt},
      {"octal-looking index", "a[07]", PathRule::Dot, std::nullopt},
      {"call", "a.b()", PathRule::Dot, std::nullopt},
      {"assignment", "a=1", PathRule::Dot, std::nullopt},
      {"statement", "a;x", PathRule::Dot, std::nullopt},
      {"expression index", "a[1+1]", PathRule::Dot, std::nullopt},
      {"quote breaks out", "['a'+x+'']", PathRule::Bracket, std::nullopt},
      {"backslash in a quoted name", "['a\\']", PathRule::Bracket, std::nullopt},
      {"unclosed bracket", "a[1", PathRule::Dot, std::nullopt},
      {"trailing dot", "a.", PathRule::Dot, std::nullopt},
      {"space", "a b", PathRule::Dot, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemberExpression("da", c.path, c.rule), c.expected) << c.name;
  }
}

}  // namespace
