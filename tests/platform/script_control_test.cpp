#include "platform/script/script_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/support/memory_limit.h"

namespace {

using script::ScriptControl;

std::shared_ptr<ScriptControl> NewEngine() {
  auto engine = ScriptControl::Create();
  EXPECT_TRUE(engine);
  EXPECT_TRUE(engine->SetLanguage("JavaScript"));
  return engine;
}

TEST(ScriptControl, LanguageNames) {
  for (const char* name : {"JavaScript", "JScript", "jscript"}) {
    EXPECT_TRUE(ScriptControl::Create()->SetLanguage(name)) << name;
  }
  auto engine = ScriptControl::Create();
  EXPECT_FALSE(engine->SetLanguage("VBScript"));
  EXPECT_FALSE(engine->AddCode("var x=1"));
  EXPECT_NE(script::LastErrorText(), "");
}

TEST(ScriptControl, ResultsAsText) {
  auto engine = NewEngine();
  const struct {
    const char* code;
    rt::Text text;
  } cases[] = {
      {"'abc'", "abc"},
      {"100000", "100000"},
      {"1.5", "1.5"},
      {"-2", "-2"},
      {"1/3", "0.333333333333333"},
      {"1e21", "1E+21"},
      {"undefined", ""},
      {"true", "true"},
      {"[1,2]", "1,2"},
      {"var a=1; a+1", "2"},
      {"'\xC4\xE3\xBA\xC3'", "\xC4\xE3\xBA\xC3"},  // GBK in, GBK out
      {"'\\u4F60'", "\xC4\xE3"},
      {"'\\uD83D\\uDE00'", "?"},  // not in GBK
  };
  for (const auto& c : cases) {
    EXPECT_EQ(script::ToText(engine->Eval(c.code)), c.text) << c.code;
    EXPECT_EQ(script::LastErrorText(), "") << c.code;
  }
}

TEST(ScriptControl, ConversionsThatFailSetTheErrorState) {
  auto engine = NewEngine();
  EXPECT_EQ(script::ToText(engine->Eval("null")), "");
  EXPECT_NE(script::LastErrorText(), "");
  EXPECT_EQ(script::ToNumber(engine->Eval("({})")), 0);
  EXPECT_NE(script::LastErrorText(), "");
  EXPECT_FALSE(script::ToBool(engine->Eval("null")));
  EXPECT_NE(script::LastErrorText(), "");
}

TEST(ScriptControl, NumbersAndBools) {
  auto engine = NewEngine();
  EXPECT_EQ(script::ToNumber(engine->Eval("'12'")), 12);
  EXPECT_EQ(script::ToNumber(engine->Eval("2.5")), 2.5);
  EXPECT_EQ(script::ToNumber(engine->Eval("undefined")), 0);
  EXPECT_TRUE(script::ToBool(engine->Eval("1 == 1")));
  EXPECT_TRUE(script::ToBool(engine->Eval("3")));
  EXPECT_FALSE(script::ToBool(engine->Eval("null != null")));
}

TEST(ScriptControl, FailedCallsGiveEmptyResultsAndAnErrorText) {
  auto engine = NewEngine();
  const char* failing[] = {"(", "throw new Error('x')", "undefined.x",
                           "function r(){return 1+r()} r()"};
  for (const char* code : failing) {
    auto value = engine->Eval(code);
    EXPECT_EQ(value.kind, script::Value::Kind::Failed) << code;
    EXPECT_EQ(script::ToText(value), "") << code;
    EXPECT_NE(script::LastErrorText(), "") << code;
  }
  EXPECT_EQ(script::ToText(engine->Eval("'ok'")), "ok");
  EXPECT_EQ(script::LastErrorText(), "");
}

TEST(ScriptControl, CodeIsKeptAndRunByName) {
  auto engine = NewEngine();
  ASSERT_TRUE(engine->AddCode("var x=5; function f(a,b){return a+b}"));
  EXPECT_EQ(script::ToNumber(engine->Eval("x")), 5);
  EXPECT_EQ(script::ToText(engine->Run("f", {"1", "2", "", "", "", ""})), "12");
  EXPECT_TRUE(engine->ExecuteStatement("function g(){return arguments.length}"));
  EXPECT_EQ(script::ToText(engine->Run("g", {"", "", "", "", "", ""})), "6");

  EXPECT_EQ(engine->Run("missing", {}).kind, script::Value::Kind::Failed);
  EXPECT_NE(script::LastErrorText(), "");
  EXPECT_EQ(engine->Run("x", {}).kind, script::Value::Kind::Failed);
  EXPECT_FALSE(engine->ExecuteStatement("function ("));
  EXPECT_NE(script::LastErrorText(), "");
}

TEST(ScriptControl, ResetDiscardsCode) {
  auto engine = NewEngine();
  ASSERT_TRUE(engine->AddCode("function f(){return 1}"));
  engine->Reset();
  EXPECT_EQ(engine->Run("f", {}).kind, script::Value::Kind::Failed);
  EXPECT_EQ(script::ToText(engine->Eval("typeof f")), "undefined");
}

// Restores the layer's time limit when a test has shortened it.
class ShortTimeLimit {
 public:
  explicit ShortTimeLimit(int milliseconds) { script::SetTimeLimitMs(milliseconds); }
  ~ShortTimeLimit() { script::SetTimeLimitMs(saved_); }

 private:
  int saved_ = script::TimeLimitMs();
};

TEST(ScriptControl, EndlessScriptsFailAtTheTimeLimit) {
  auto engine = NewEngine();
  ASSERT_TRUE(engine->AddCode("var kept = 'before'; function spin(){ for(;;){ var o = {a:[1]}; } }"));
  ShortTimeLimit limit(200);
  auto succeeds = [](const script::Value& v) { return v.kind != script::Value::Kind::Failed; };
  const struct {
    const char* name;
    std::function<bool()> call;  // true when the call succeeded
  } cases[] = {
      {"Eval", [&] { return succeeds(engine->Eval("for(;;){ var s = 'x' + Math.random(); }")); }},
      {"AddCode", [&] { return engine->AddCode("while(true){ [1,2,3].join(); }"); }},
      {"ExecuteStatement", [&] { return engine->ExecuteStatement("do { var d = new Date(); } while(1)"); }},
      {"Run", [&] { return succeeds(engine->Run("spin", {})); }},
      {"growing text", [&] { return succeeds(engine->Eval("var t='x'; for(;;){ t = t + t.length; }")); }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_NE(script::LastErrorText(), "") << c.name;
    // The engine is still whole and keeps what it held.
    EXPECT_EQ(script::ToText(engine->Eval("kept + [1,2].length")), "before2") << c.name;
    EXPECT_EQ(script::LastErrorText(), "") << c.name;
  }
}

// A script that keeps what it allocates meets the heap's bound, and past its
// time every allocation fails: the call ends and the engine answers
// afterwards, also when the script catches every error. The child's memory
// and processor time are bounded generously (a heap without a bound spends
// minutes collecting once its allocations fail, and is ended there).
TEST(ScriptControl, AllocatingScriptsEndWithinTheHeapBound) {
  const char* scripts[] = {
      "var keep = []; for(;;){ keep.push(new Array(64).join('x') + Math.random()); }",
      "var keep = []; for(;;){ try { keep.push([Math.random(), {a: keep.length}]); } catch (e) { keep.push(e); } }",
      "var keep = {}; for (var i = 0;; ++i) { try { keep['k' + i] = 'v' + i; } catch (e) {} }",
  };
  // Twelve times the time limit.
  constexpr int kProcessorSeconds = script::kDefaultTimeLimitMs * 12 / 1000;
  for (const char* code : scripts) {
    const int result = test::RunWithinMemory(script::kMaxHeapBytes + (std::size_t{256} << 20), [code] {
      auto engine = NewEngine();  // the full time limit: time enough to outgrow the child's memory without a bound
      if (!engine->AddCode("var kept = 'before';")) return 1;
      if (engine->Eval(code).kind != script::Value::Kind::Failed) return 2;
      if (script::LastErrorText().empty()) return 3;
      return script::ToText(engine->Eval("kept + [1,2].length")) == "before2" ? 0 : 4;
    }, kProcessorSeconds);
    EXPECT_EQ(result, 0) << code;
  }
}

TEST(ScriptControl, ErrorStateBelongsToTheCallingThread) {
  auto engine = NewEngine();
  engine->Eval("(");
  rt::Text seen = "unset";
  std::thread([&] { seen = script::LastErrorText(); }).join();
  EXPECT_EQ(seen, "");
  EXPECT_NE(script::LastErrorText(), "");
}

}  // namespace
