#include "services/json_document.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "services/script_source.h"
#include "services/text_search.h"

namespace services {
namespace {

// Loaded into every engine of a document. The two prototype helpers are
// enumerable, so every for-in also sees them: get__count starts at -2 and
// GetKeys drops their names.
const char kJsonScript[] =
    "function get__count(c) {\n"
    "  var n = -2;\n"
    "  for (var k in c) n++;\n"
    "  return n;\n"
    "}\n"
    "if (typeof Object.prototype.toJSONString !== 'function') {\n"
    "  Object.prototype.toJSONString = function (filter) {\n"
    "    return JSON.stringify(this, filter);\n"
    "  };\n"
    "  Object.prototype.parseJSON = function (filter) {\n"
    "    return JSON.parse(this, filter);\n"
    "  };\n"
    "}\n";

// A number with at most 13 significant digits: 100000, 1.5.
rt::Text Number13(double number) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.13G", number);
  return buf;
}

// A quoted value as a string literal. A value with a ' or a line break is
// refused, as the script refused it when it was put between ' characters.
std::optional<rt::Text> ValueSource(const rt::Text& value, bool raw) {
  if (raw) return "JSON.parse(" + ScriptStringLiteral(value) + ")";
  if (value.find_first_of("'\r\n") != rt::Text::npos) return std::nullopt;
  return ScriptStringLiteral(value);
}

rt::Text IndexText(int index) { return std::to_string(index); }

}  // namespace

JsonDocument::JsonDocument() { CreateEngine(); }

script::Value JsonDocument::Eval(const rt::Text& code) {
  if (!engine_) return {};
  return engine_->Eval(code);
}

void JsonDocument::CreateEngine() {
  engine_ = script::ScriptControl::Create();
  if (!engine_) return;
  engine_->SetLanguage("JavaScript");
  engine_->AddCode(kJsonScript);
  Eval("var " + variableName_ + "={}");
}

bool JsonDocument::Parse(const rt::Text& json) {
  if (engine_) CreateEngine();
  if (!engine_) return false;
  Eval("var " + variableName_ + "=null");
  engine_->AddCode("var " + variableName_ + "=JSON.parse(" + ScriptStringLiteral(json) + ")");
  return script::ToBool(Eval("null !=" + variableName_));
}

rt::Text JsonDocument::ToText() {
  return script::ToText(Eval("JSON.stringify(" + variableName_ + ")"));
}

void JsonDocument::SetValue(const rt::Text& path, const rt::Text& value, bool raw) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  auto source = ValueSource(raw && value.empty() ? "{}" : value, raw);
  if (member && source) Eval(*member + "=" + *source);
}

void JsonDocument::SetObject(const rt::Text& path, const rt::Text& json) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  if (member) Eval(*member + "=" + *ValueSource(json, true));
}

void JsonDocument::SetNumber(const rt::Text& path, double number) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  if (member) Eval(*member + "=" + Number13(number));
}

double JsonDocument::GetNumber(const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  return member ? script::ToNumber(Eval(*member)) : 0;
}

rt::Text JsonDocument::GetJson(const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  return member ? script::ToText(Eval("JSON.stringify(" + *member + ")")) : rt::Text();
}

rt::Text JsonDocument::GetText(const rt::Text& path, bool json) {
  auto member = MemberExpression(variableName_, path, PathRule::Bracket);
  if (json) return member ? script::ToText(Eval("JSON.stringify(" + *member + ")")) : rt::Text();
  if (!engine_) return {};
  if (GetType(path) == kNumber) return Number13(GetNumber(path));
  return member ? script::ToText(Eval(*member)) : rt::Text();
}

JsonDocument JsonDocument::GetDocument(const rt::Text& path) {
  JsonDocument temporary;
  temporary.Parse(GetText(path, true));
  return temporary;
}

int JsonDocument::GetMemberCount(const rt::Text& path) {
  auto member = path.empty() ? std::optional<rt::Text>(variableName_)
                             : MemberExpression(variableName_, path, PathRule::Bracket);
  if (!member) return 0;
  double count = script::ToNumber(Eval("get__count(" + *member + ")"));
  if (!std::isfinite(count) || std::fabs(count) > 2e9) return 0;
  return static_cast<int>(count);
}

void JsonDocument::Push(const rt::Text& value, const rt::Text& path, bool raw) {
  auto member = MemberExpression(variableName_, path, PathRule::DotWithRoot);
  auto source = ValueSource(value, raw);
  if (!member || !source) return;
  const rt::Text& p = *member;
  Eval("if (Object.prototype.toString.call(" + p + ") != '[object Array]') { " + p +
       "=new Array();} " + p + ".push(" + *source + ")");
}

JsonDocument JsonDocument::GetElementDocument(int index, const rt::Text& path) {
  JsonDocument temporary;
  temporary.Parse(GetElement(index, path, true));
  return temporary;
}

rt::Text JsonDocument::GetElement(int index, const rt::Text& path, bool json) {
  auto member = MemberExpression(variableName_, path, PathRule::DotWithRoot);
  if (!member) return {};
  rt::Text element = *member + "[" + IndexText(index) + "]";
  return script::ToText(Eval(json ? "JSON.stringify(" + element + ")" : element));
}

void JsonDocument::SetElement(int index, const rt::Text& value, bool raw) {
  auto source = ValueSource(value, raw);
  if (source) Eval(variableName_ + "[" + IndexText(index) + "]=" + *source);
}

void JsonDocument::RemoveElement(int index) {
  Eval(variableName_ + ".splice(" + IndexText(index) + ",1)");
}

void JsonDocument::RemoveMember(const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  if (member) Eval("delete " + *member);
}

void JsonDocument::Reset(int type) {
  if (type == kNull || type == kObject) {
    Eval("var " + variableName_ + "={}");
  } else if (type == kArray) {
    Eval("var " + variableName_ + "=new Array()");
  }
}

void JsonDocument::Assign(const rt::Text& value, bool raw) {
  auto source = ValueSource(value, raw);
  if (source) Eval(variableName_ + "=" + *source);
}

bool JsonDocument::Has(const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::Dot);
  return member && script::ToBool(Eval(*member + " !=null"));
}

int JsonDocument::GetKeys(std::vector<rt::Text>& keys, const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::DotWithRoot);
  rt::Text names;
  if (member) {
    names = script::ToText(
        Eval("var ary=''; for (var key in " + *member + ") {ary=ary+ key+','; }"));
  }
  names = ReplaceAll(ReplaceAll(names, "toJSONString,", ""), "parseJSON,", "");
  Eval("ary=null");
  keys = SplitText(names, ",");
  return static_cast<int>(keys.size());
}

int JsonDocument::GetType(const rt::Text& path) {
  auto member = MemberExpression(variableName_, path, PathRule::DotWithRoot);
  if (!member) return kOther;
  if (script::ToBool(Eval(*member + "==null"))) return kNull;
  rt::Text type = script::ToText(Eval("typeof (" + *member + ")"));
  if (type == "string") return kString;
  if (type == "number") return kNumber;
  if (type == "object") {
    rt::Text json = path.empty() ? ToText() : GetText(path, true);
    return json.rfind("[", 0) == 0 ? kArray : kObject;
  }
  return kOther;
}

void JsonDocument::Clear() { Eval(variableName_ + "={}"); }

}  // namespace services
