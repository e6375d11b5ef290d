#include "services/script_source.h"

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"
#include "platform/script/script_control.h"
#include "tests/support/gbk_pairs.h"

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
      {"\xCA\x5C", "\"\\u8526\""},  // a trail byte that is a backslash stays one character
      {"名字", "\"\\u540D\\u5B57\""},
      {rt::Text("\x7F\x00", 2), "\"\\u007F\\u0000\""},
      // Lead bytes whose pair does not decode: the backslash and the quote
      // after them are characters of their own and escaped as such.
      {"\xA1\x5C\"", "\"\\uFFFD\\\\\\\"\""},
      {"\xFE\x5C\"", "\"\\uFFFD\\\\\\\"\""},
      {"v\x81\";", "\"v\\uFFFD\\\";\""},
      {"\x81", "\"\\uFFFD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptStringLiteral(c.text), c.literal) << c.text;
}

// Whatever bytes follow a pair that does not decode, the literal is plain
// ASCII and the engine reads back exactly the decoded text: nothing can end
// the literal early.
TEST(ScriptStringLiteral, EveryUndecodablePairStaysInsideTheLiteral) {
  auto engine = script::ScriptControl::Create();
  ASSERT_TRUE(engine && engine->SetLanguage("JavaScript"));
  std::vector<std::string> escaped;
  for (const std::string& pair : test_support::UndecodableGbkPairs()) {
    for (const char* follower : {"\"", "\\", "\\\"", "'", "\n", "\"+(x=1)+\""}) {
      const rt::Text text = "X" + pair + follower;
      const rt::Text literal = ScriptStringLiteral(text);
      bool ascii = true;
      for (char c : literal) ascii = ascii && c >= 0x20 && c < 0x7F;
      const rt::Text back = script::ToText(engine->Eval(literal));
      if (!ascii || back != codepage::Utf16ToGbk(codepage::GbkToUtf16(text))) escaped.push_back(text);
    }
  }
  EXPECT_TRUE(escaped.empty()) << escaped.size() << " texts, the first: " << escaped.front();
  EXPECT_EQ(script::ToText(engine->Eval("typeof x")), "undefined");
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
      {"chinese name", "名字.值", PathRule::Dot, "da[\"\\u540D\\u5B57\"][\"\\u503C\"]"},
      {"name with a trail byte [", "\xB0[", PathRule::Dot, "da[\"\\u7667\"]"},
      {"quoted name hiding a backslash", "['\xA1\x5C\"])//']", PathRule::Bracket,
       "da[\"\\uFFFD\\\\\\\"])//\"]"},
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
