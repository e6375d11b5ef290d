#include "services/json_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "services/text_helpers.h"
#include "tests/support/gbk_pairs.h"

namespace {

using services::JsonDocument;

TEST(JsonDocument, NewDocumentIsAnEmptyObject) {
  JsonDocument doc;
  EXPECT_EQ(doc.ToText(), "{}");
  EXPECT_EQ(doc.GetMemberCount(), 0);
  EXPECT_EQ(doc.GetType(), JsonDocument::kObject);
  std::vector<rt::Text> keys{"stale"};
  EXPECT_EQ(doc.GetKeys(keys), 0);
  EXPECT_TRUE(keys.empty());
}

TEST(JsonDocument, ParseResult) {
  const struct {
    rt::Text text;
    bool ok;
  } cases[] = {
      {"{\"a\":1}", true},
      {"[1,2,3]", true},
      {"\"s\"", true},
      {"0", true},
      {"", false},
      {"null", false},
      {"no expression at all", false},
      {"{a:1}", false},  // a script expression, but not JSON
      {"{\"a\":", false},
  };
  JsonDocument doc;
  for (const auto& c : cases) EXPECT_EQ(doc.Parse(c.text), c.ok) << c.text;
}

TEST(JsonDocument, ReadsTextsByPath) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(
      "{\"n\":[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"],"
      "\"data\":{\"name_show\":\"张三\",\"qq\":100000,\"half\":1.5,\"big\":1234567890123},"
      "\"名字\":\"值\",\"o\":{\"k\":1}}"));
  const struct {
    rt::Text path, expected;
  } cases[] = {
      {"['n'][6]", "g"},
      {"['n'][9]", ""},
      {"[\"n\"][0]", "a"},
      {"n[1]", "b"},
      {"data.name_show", "张三"},
      {"data.none", ""},
      {"none.x", ""},
      {"data.qq", "100000"},
      {"data.half", "1.5"},
      {"data.big", "1234567890123"},
      {"['data']['qq']", "100000"},
      {"名字", "值"},
  };
  for (const auto& c : cases) EXPECT_EQ(doc.GetText(c.path), c.expected) << c.path;
  EXPECT_EQ(doc.GetText("o", true), "{\"k\":1}");
  EXPECT_EQ(doc.GetText("['n'][6]", true), "\"g\"");
  EXPECT_EQ(doc.GetJson("data.qq"), "100000");
  EXPECT_EQ(doc.GetNumber("data.half"), 1.5);
  EXPECT_EQ(doc.GetNumber("data.name_show"), 0);
  EXPECT_EQ(doc.GetMemberCount("n"), 7);
  EXPECT_EQ(doc.GetMemberCount("['data']"), 4);
}

TEST(JsonDocument, TypeCodes) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"z\":null,\"s\":\"x\",\"n\":2,\"o\":{},\"r\":[1],\"b\":true}"));
  const struct {
    rt::Text path;
    int type;
  } cases[] = {
      {"z", 0},  {"missing", 0}, {"missing.x", -1}, {"s", 6},  {"n", 2},
      {"o", 4},  {"r", 5},       {"b", -1},         {"", 4},   {"['s']", -1},
      {"r[0]", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(doc.GetType(c.path), c.type) << c.path;
  ASSERT_TRUE(doc.Parse("[1,2,3]"));
  EXPECT_EQ(doc.GetType(), 5);
  EXPECT_EQ(doc.GetMemberCount(), 3);
}

TEST(JsonDocument, KeysLeaveOutThePrototypeHelpers) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"a\":1,\"b\":{\"c\":2},\"r\":[5,6]}"));
  std::vector<rt::Text> keys;
  EXPECT_EQ(doc.GetKeys(keys), 3);
  EXPECT_EQ(keys, (std::vector<rt::Text>{"a", "b", "r"}));
  EXPECT_EQ(doc.GetKeys(keys, "b"), 1);
  EXPECT_EQ(keys, (std::vector<rt::Text>{"c"}));
  EXPECT_EQ(doc.GetKeys(keys, "r"), 2);
  EXPECT_EQ(keys, (std::vector<rt::Text>{"0", "1"}));
  EXPECT_EQ(doc.GetKeys(keys, "missing"), 0);
}

TEST(JsonDocument, Writing) {
  JsonDocument doc;
  doc.SetValue("a", "x");
  doc.SetValue("b", "[1,2]", true);
  doc.SetValue("c", "", true);
  doc.SetNumber("d", 2.5);
  doc.SetObject("e", "{\"k\":\"v\"}");
  EXPECT_EQ(doc.ToText(), "{\"a\":\"x\",\"b\":[1,2],\"c\":{},\"d\":2.5,\"e\":{\"k\":\"v\"}}");
  doc.SetValue("e.k", "w");
  EXPECT_EQ(doc.GetText("e.k"), "w");

  doc.SetValue("a", "it's");  // refused: the value holds a '
  doc.SetValue("a", "two\nlines");
  EXPECT_EQ(doc.GetText("a"), "x");
  doc.SetValue("missing.x", "y");  // a path through a missing member
  EXPECT_FALSE(doc.Has("missing"));

  EXPECT_TRUE(doc.Has("a"));
  doc.RemoveMember("a");
  EXPECT_FALSE(doc.Has("a"));
  doc.SetValue("z", "null", true);
  EXPECT_FALSE(doc.Has("z"));

  doc.Clear();
  EXPECT_EQ(doc.ToText(), "{}");
}

TEST(JsonDocument, ArraysAndElements) {
  JsonDocument doc;
  doc.SetValue("list", "text");
  doc.Push("a", "list");  // not an array: replaced by an empty one first
  doc.Push("{\"k\":1}", "list", true);
  EXPECT_EQ(doc.GetJson("list"), "[\"a\",{\"k\":1}]");
  EXPECT_EQ(doc.GetElement(0, "list"), "a");
  EXPECT_EQ(doc.GetElement(1, "list", true), "{\"k\":1}");
  JsonDocument element = doc.GetElementDocument(1, "list");
  EXPECT_EQ(element.ToText(), "{\"k\":1}");

  doc.Reset(5);
  EXPECT_EQ(doc.ToText(), "[]");
  doc.Push("x");
  doc.Push("2", "", true);
  doc.SetElement(2, "y");
  doc.SetElement(3, "true", true);
  EXPECT_EQ(doc.ToText(), "[\"x\",2,\"y\",true]");
  doc.RemoveElement(1);
  EXPECT_EQ(doc.ToText(), "[\"x\",\"y\",true]");
  EXPECT_EQ(doc.GetElement(1), "y");

  doc.Reset(3);  // no such type: nothing happens
  EXPECT_EQ(doc.ToText(), "[\"x\",\"y\",true]");
  doc.Reset(0);
  EXPECT_EQ(doc.ToText(), "{}");
  doc.Reset(5);
  doc.Reset(4);
  EXPECT_EQ(doc.ToText(), "{}");

  doc.Assign("s");
  EXPECT_EQ(doc.ToText(), "\"s\"");
  doc.Assign("{\"a\":[1]}", true);
  EXPECT_EQ(doc.GetJson("a"), "[1]");
}

TEST(JsonDocument, CopiesShareTheValueAndDocumentsOfMembersDoNot) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"data\":{\"k\":\"v\"}}"));
  JsonDocument copy = doc;
  copy.SetValue("x", "1");
  EXPECT_EQ(doc.GetText("x"), "1");

  JsonDocument member = doc.GetDocument("data");
  EXPECT_EQ(member.ToText(), "{\"k\":\"v\"}");
  member.SetValue("k", "changed");
  EXPECT_EQ(doc.GetText("data.k"), "v");
  EXPECT_EQ(doc.GetDocument("['data']").GetText("k"), "v");

  // A parse gives the document a fresh engine; the copy keeps the old value.
  ASSERT_TRUE(doc.Parse("{\"y\":2}"));
  EXPECT_EQ(copy.GetText("x"), "1");
  EXPECT_EQ(doc.GetText("x"), "");
}

TEST(JsonDocument, OutsideTextNeverRunsAsCode) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"a\":\"1\"}"));
  // Replies that are code: not JSON, so they read as invalid.
  EXPECT_FALSE(doc.Parse("(function(){da.ran=1;return {}})()"));
  ASSERT_TRUE(doc.Parse("{\"a\":\"1\"}"));
  // Paths and values built from user input.
  EXPECT_EQ(doc.GetText("a=5"), "");
  EXPECT_EQ(doc.GetText("a;da.b=1"), "");
  EXPECT_EQ(doc.GetText("['a'+(da.c=1)+'']"), "");
  doc.SetValue("a", "\"+(da.d=1)+\"");
  doc.SetValue("e", "(da.f=1)", true);
  doc.SetObject("g", "(da.h=1)");
  doc.Push("(da.i=1)", "j", true);
  doc.Assign("(da.k=1)", true);
  EXPECT_EQ(doc.ToText(), "{\"a\":\"\\\"+(da.d=1)+\\\"\",\"j\":[]}");
  doc.SetValue("b", "C:\\dir\\name");
  EXPECT_EQ(doc.GetText("b"), "C:\\dir\\name");
}

// Inputs that end a script literal early when a lead byte swallows the escape
// of the quote after it (the decoder gives U+FFFD and a real backslash, or
// reads the lead and the backslash as one character).
TEST(JsonDocument, LeadBytesCannotEndALiteral) {
  for (const char* lead : {"\xA1", "\xA2", "\xA3", "\xA4", "\xA5", "\xA6", "\xA7", "\xFE"}) {
    SCOPED_TRACE(testing::PrintToString(rt::Text(lead)));
    JsonDocument doc;
    EXPECT_FALSE(doc.Parse("X" + rt::Text(lead) + "\x5C\"&&'{}'),da={n:String(6*7)}//"));
    EXPECT_EQ(doc.GetText("n"), "");
    ASSERT_TRUE(doc.Parse("{\"a\":{}}"));
    const rt::Text path = "['X" + rt::Text(lead) + "\x5C\"])+(da.n=String(6*7))//']";
    EXPECT_EQ(doc.GetText(path, true), "");
    doc.GetMemberCount(path);
    EXPECT_EQ(doc.GetText("n"), "");
    EXPECT_EQ(doc.ToText(), "{\"a\":{}}");
  }
  JsonDocument doc;
  doc.SetValue("v", "v\x81\";da.pwn=1;//");  // a lone lead byte before the quote
  EXPECT_EQ(doc.GetText("pwn"), "");
  EXPECT_EQ(doc.GetText("v"), "v?\";da.pwn=1;//");
}

// Every pair that does not decode, followed by a quote and code shaped for
// the place the operation puts its path or value, through every operation:
// the code never runs.
TEST(JsonDocument, UndecodablePairsStayDataInEveryOperation) {
  using Run = std::function<void(JsonDocument&, const rt::Text&)>;
  auto at = [](const rt::Text& t) { return "a['" + t + "']"; };
  const char* expression = "]+(da.pwn=1)//";  // the path stands alone
  const char* argument = "]);da.pwn=1;//";    // the path is inside a call or a loop head
  const char* quoted = ";da={pwn:1};//";
  const char* raw = "&&'{}');da={pwn:1};//";
  const struct {
    const char* name;
    const char* tail;
    Run run;
    bool makesEngines = false;
  } operations[] = {
      {"Parse", "&&'{}'),da={pwn:1}//", [](JsonDocument& d, const rt::Text& t) { d.Parse(t); }},
      {"GetText", expression, [&](JsonDocument& d, const rt::Text& t) { d.GetText(at(t)); }},
      {"GetText as JSON", argument, [&](JsonDocument& d, const rt::Text& t) { d.GetText(at(t), true); }},
      {"GetJson", argument, [&](JsonDocument& d, const rt::Text& t) { d.GetJson(at(t)); }},
      {"GetNumber", expression, [&](JsonDocument& d, const rt::Text& t) { d.GetNumber(at(t)); }},
      {"GetMemberCount", argument, [&](JsonDocument& d, const rt::Text& t) { d.GetMemberCount(at(t)); }},
      {"GetDocument", argument, [&](JsonDocument& d, const rt::Text& t) { d.GetDocument(at(t)); }, true},
      {"GetType", expression, [&](JsonDocument& d, const rt::Text& t) { d.GetType(at(t)); }},
      {"Has", expression, [&](JsonDocument& d, const rt::Text& t) { d.Has(at(t)); }},
      {"RemoveMember", expression, [&](JsonDocument& d, const rt::Text& t) { d.RemoveMember(at(t)); }},
      {"GetKeys", argument,
       [&](JsonDocument& d, const rt::Text& t) {
         std::vector<rt::Text> keys;
         d.GetKeys(keys, at(t));
       }},
      {"SetValue path", expression, [&](JsonDocument& d, const rt::Text& t) { d.SetValue(at(t), "v"); }},
      {"SetNumber", expression, [&](JsonDocument& d, const rt::Text& t) { d.SetNumber(at(t), 1); }},
      {"SetObject path", expression, [&](JsonDocument& d, const rt::Text& t) { d.SetObject(at(t), "{}"); }},
      {"Push path", argument, [&](JsonDocument& d, const rt::Text& t) { d.Push("v", at(t)); }},
      {"GetElement", expression, [&](JsonDocument& d, const rt::Text& t) { d.GetElement(0, at(t)); }},
      {"GetElement as JSON", argument, [&](JsonDocument& d, const rt::Text& t) { d.GetElement(0, at(t), true); }},
      {"GetElementDocument", argument,
       [&](JsonDocument& d, const rt::Text& t) { d.GetElementDocument(0, at(t)); }, true},
      {"SetValue value", quoted, [](JsonDocument& d, const rt::Text& t) { d.SetValue("v", t); }},
      {"SetElement value", quoted, [](JsonDocument& d, const rt::Text& t) { d.SetElement(0, t); }},
      {"Assign value", quoted, [](JsonDocument& d, const rt::Text& t) { d.Assign(t); }},
      {"Push value", ");da={pwn:1};//", [](JsonDocument& d, const rt::Text& t) { d.Push(t, "l"); }},
      {"SetValue raw", raw, [](JsonDocument& d, const rt::Text& t) { d.SetValue("v", t, true); }},
      {"SetObject", raw, [](JsonDocument& d, const rt::Text& t) { d.SetObject("v", t); }},
      {"SetElement raw", raw, [](JsonDocument& d, const rt::Text& t) { d.SetElement(0, t, true); }},
      {"Assign raw", raw, [](JsonDocument& d, const rt::Text& t) { d.Assign(t, true); }},
      {"Push raw", "&&'{}'));da={pwn:1};//", [](JsonDocument& d, const rt::Text& t) { d.Push(t, "l", true); }},
  };
  const std::vector<std::string> pairs = test_support::UndecodableGbkPairs();
  const rt::Text start = "{\"a\":{\"k\":[1]},\"l\":[]}";
  for (const auto& op : operations) {
    JsonDocument doc;
    ASSERT_TRUE(doc.Parse(start));
    std::vector<rt::Text> ran;
    for (const std::string& pair : pairs) {
      // A call that makes two engines takes only the pairs that end in a
      // quote or a backslash, the ones that end a literal when the lead byte
      // swallows an escape; Parse, which makes one, takes them all.
      if (op.makesEngines && pair[1] != '"' && pair[1] != '\\') continue;
      const rt::Text payload = test_support::BreakoutAfter(pair, op.tail);
      op.run(doc, payload);
      if (!doc.Has("pwn")) continue;
      ran.push_back(payload);
      ASSERT_TRUE(doc.Parse(start));
    }
    EXPECT_TRUE(ran.empty()) << op.name << ": " << ran.size() << " payloads ran, the first: "
                             << testing::PrintToString(ran.front());
  }
}

TEST(JsonDocument, EndlessLoopPayloadsReturn) {
  const rt::Text loops[] = {"(function(){for(;;){}})()", "(function(){for(;;){[]}})()"};
  for (const rt::Text& loop : loops) {
    JsonDocument doc;
    EXPECT_FALSE(doc.Parse("X\xA1\x5C\"&&'{}'),da={pwn:1}," + loop + "//"));
    EXPECT_EQ(doc.GetText("pwn"), "");
    ASSERT_TRUE(doc.Parse("{}"));
    EXPECT_EQ(doc.GetText("['X\xA1\x5C\"]+" + loop + "//']"), "");
  }
}

TEST(JsonDocument, LargeAndBrokenReplies) {
  JsonDocument doc;
  rt::Text big = "{\"list\":[";
  for (int i = 0; i < 20000; ++i) big += "{\"article\":\"第" + std::to_string(i) + "条\"},";
  big += "0],\"text\":\"" + rt::Text(600000, 'x') + "\"}";
  ASSERT_GT(big.size(), 1u << 20);
  ASSERT_TRUE(doc.Parse(big));
  EXPECT_EQ(doc.GetText("list[19999].article"), "第19999条");
  EXPECT_EQ(doc.GetMemberCount("list"), 20001);

  std::string utf8 = "{\"name_show\":\"a\xFF\xE4\xBD" "b\"}";
  ASSERT_TRUE(doc.Parse(services::Utf8ToGbk(rt::ToBytes(utf8))));
  rt::Text name = doc.GetText("name_show");
  EXPECT_EQ(name.front(), 'a');
  EXPECT_EQ(name.back(), 'b');
  EXPECT_TRUE(doc.Parse("{\"t\":\"\x81\xFF\x80\"}"));

  rt::Text deep = rt::Text(100000, '[') + rt::Text(100000, ']');
  EXPECT_FALSE(doc.Parse(deep));
  rt::Text deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
  deepObject += "1" + rt::Text(100000, '}');
  EXPECT_FALSE(doc.Parse(deepObject));
  EXPECT_EQ(doc.ToText(), "null");
  doc.SetObject("x", deepObject);
  EXPECT_TRUE(doc.Parse("{\"ok\":1}"));
  EXPECT_EQ(doc.GetText("ok"), "1");
}

}  // namespace
