#include "services/script_json_reader.h"

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"
#include "services/text_helpers.h"
#include "tests/support/gbk_pairs.h"

namespace {

using services::ScriptJsonReader;

const rt::Text kReply =
    "{\"code\":100000,\"text\":\"你好\",\"url\":null,\"n\":1.5,\"flag\":true,"
    "\"list\":[{\"article\":\"a1\",\"source\":\"s1\"},{\"article\":\"a2\"}],"
    "\"empty\":[],\"obj\":{\"k\":\"v\"}}";

TEST(ScriptJsonReader, PathWalk) {
  ScriptJsonReader reader;
  const struct {
    rt::Text path, expected;
  } cases[] = {
      {"code", "100000"},
      {"text", "你好"},
      {"url", ""},
      {"n", "1.5"},
      {"missing", ""},
      {"list.0.article", "a1"},
      {"list.1.article", "a2"},
      {"list.0.source", "s1"},
      {"list.2.article", ""},
      {"list", ""},
      {"list.0", ""},
      {"obj", ""},
      {"obj.k", "v"},
      {"obj.k.more", "v"},
      {"text.x.y", "你好"},
      {"url.x", ""},
      {"empty", ""},
      {"empty.0", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(reader.GetValue(kReply, c.path), c.expected) << c.path;
}

TEST(ScriptJsonReader, TextsThatDoNotParseReadEmpty) {
  ScriptJsonReader reader;
  const rt::Text texts[] = {
      "",
      "<html><body>502 Bad Gateway</body></html>",
      "null",
      "{\"code\":",
      "{code:100000}",  // a script expression, but not JSON
      "'text'",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(reader.GetValue(text, "code"), "") << text;
    EXPECT_EQ(reader.GetValue(text, "code.x"), "") << text;
  }
  EXPECT_EQ(reader.GetValue(kReply, "code"), "100000");  // the engine still works
}

TEST(ScriptJsonReader, AReplyIsNeverRunAsCode) {
  ScriptJsonReader reader;
  const rt::Text attacks[] = {
      "(function(){ran=1;return {code:1}})()",
      "{\"code\":1}||(ran=1)",
      "ran=1",
  };
  for (const auto& attack : attacks) {
    EXPECT_EQ(reader.GetValue(attack, "code"), "") << attack;
  }
  EXPECT_EQ(script::ToText(reader.GetEngine()->Eval("typeof ran")), "undefined");
}

// Pairs that do not decode, in the reply and in the path, with a quote and
// code after them: read as data, once per call and from a loaded reply.
TEST(ScriptJsonReader, UndecodablePairsStayData) {
  ScriptJsonReader reader;
  std::vector<rt::Text> wrong;
  for (const std::string& pair : test_support::UndecodableGbkPairs()) {
    const rt::Text attack = test_support::BreakoutAfter(pair, "&&'{}'),pwn=1//");
    const rt::Text decoded = codepage::Utf16ToGbk(codepage::GbkToUtf16(pair));
    const rt::Text reply = "{\"t\":\"" + pair + "\",\"code\":1}";
    const rt::Text value = reader.GetValue(reply, "t");
    // A pair that decodes to a quote, a backslash or a control character
    // makes the reply invalid JSON; any other reads back as decoded.
    const bool ok = value == decoded || (value.empty() && reader.GetValue(reply, "code").empty());
    if (!ok || !reader.GetValue(attack, "t").empty() || !reader.GetValue(reply, attack).empty() ||
        reader.Load(attack) || !reader.GetLoadedValue(attack).empty()) {
      wrong.push_back(pair);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pairs, the first: " << testing::PrintToString(wrong.front());
  EXPECT_EQ(script::ToText(reader.GetEngine()->Eval("typeof pwn")), "undefined");
}

TEST(ScriptJsonReader, LoadedReplyIsReadLikeEachCall) {
  ScriptJsonReader reader;
  EXPECT_EQ(reader.GetLoadedValue("code"), "");  // nothing loaded yet
  EXPECT_EQ(reader.LoadedArrayLength("list"), 0);
  ASSERT_TRUE(reader.Load(kReply));
  for (const char* path : {"code", "text", "url", "n", "list.0.article", "list.1.article", "list.2.article", "list",
                           "obj.k.more", "text.x.y", "empty.0", ""}) {
    EXPECT_EQ(reader.GetLoadedValue(path), reader.GetValue(kReply, path)) << path;
  }
  const struct {
    const char* name;
    int length;
  } lengths[] = {{"list", 2}, {"empty", 0}, {"obj", 0}, {"text", 0}, {"missing", 0}, {"url", 0}};
  for (const auto& c : lengths) EXPECT_EQ(reader.LoadedArrayLength(c.name), c.length) << c.name;

  // A text that does not parse leaves nothing loaded; neither does Unload.
  EXPECT_FALSE(reader.Load("<html>502</html>"));
  EXPECT_EQ(reader.GetLoadedValue("code"), "");
  ASSERT_TRUE(reader.Load(kReply));
  reader.Unload();
  EXPECT_EQ(reader.GetLoadedValue("code"), "");
  EXPECT_EQ(reader.LoadedArrayLength("list"), 0);
}

TEST(ScriptJsonReader, WithoutScriptOrEngineEveryReadIsEmpty) {
  ScriptJsonReader reader;
  ScriptJsonReader copy = reader;
  EXPECT_EQ(copy.GetEngine(), reader.GetEngine());

  reader.Reset();
  EXPECT_EQ(reader.GetValue(kReply, "code"), "");
  EXPECT_EQ(copy.GetValue(kReply, "code"), "");  // one engine for both

  reader.CreateEngine();
  EXPECT_NE(reader.GetEngine(), copy.GetEngine());
  EXPECT_EQ(reader.GetValue(kReply, "code"), "");

  reader.ReleaseEngine();
  EXPECT_EQ(reader.GetEngine(), nullptr);
  EXPECT_EQ(reader.GetValue(kReply, "code"), "");
  EXPECT_FALSE(reader.Load(kReply));
  EXPECT_EQ(reader.GetLoadedValue("code"), "");
  EXPECT_FALSE(reader.ExecuteStatement("var a=1"));
}

TEST(ScriptJsonReader, ExecuteStatementAndRun) {
  ScriptJsonReader reader;
  EXPECT_TRUE(reader.ExecuteStatement("function count(){return arguments.length}"));
  EXPECT_TRUE(reader.ExecuteStatement("function first(a){return a}"));
  EXPECT_FALSE(reader.ExecuteStatement("function ("));
  EXPECT_NE(script::LastErrorText(), "");
  EXPECT_EQ(reader.Run("count"), "6");
  EXPECT_EQ(reader.Run("first", "x", "y"), "x");
  EXPECT_EQ(reader.Run("missing"), "");
  EXPECT_NE(script::LastErrorText(), "");
  EXPECT_EQ(reader.Run("count"), "6");
  EXPECT_EQ(script::LastErrorText(), "");
}

TEST(ScriptJsonReader, LargeAndBrokenReplies) {
  ScriptJsonReader reader;

  rt::Text big = "{\"code\":100000,\"list\":[";
  for (int i = 0; i < 20000; ++i) big += "{\"article\":\"第" + std::to_string(i) + "条新闻\"},";
  big += "{\"article\":\"last\"}],\"text\":\"" + rt::Text(600000, 'x') + "\"}";
  ASSERT_GT(big.size(), 1u << 20);
  EXPECT_EQ(reader.GetValue(big, "code"), "100000");
  EXPECT_EQ(reader.GetValue(big, "list.19999.article"), "第19999条新闻");
  EXPECT_EQ(reader.GetValue(big, "list.20000.article"), "last");
  EXPECT_EQ(reader.GetValue(big, "text").size(), 600000u);

  // Invalid UTF-8 from the network, converted as the caller converts it.
  std::string utf8 = "{\"code\":100000,\"text\":\"a\xFF\xC3" "b\"}";
  rt::Text reply = services::Utf8ToGbk(rt::ToBytes(utf8));
  EXPECT_EQ(reader.GetValue(reply, "code"), "100000");
  EXPECT_EQ(reader.GetValue(reply, "text"), "a??b");
  // Bytes that are not GBK either.
  EXPECT_EQ(reader.GetValue("{\"text\":\"\x81\xFF\x80\"}", "text").empty(), false);

  rt::Text deep(100000, '[');
  deep += rt::Text(100000, ']');
  EXPECT_EQ(reader.GetValue(deep, "0"), "");
  rt::Text deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
  deepObject += "1" + rt::Text(100000, '}');
  EXPECT_EQ(reader.GetValue(deepObject, "a.a"), "");
  EXPECT_EQ(reader.GetValue(kReply, "code"), "100000");
}

}  // namespace
