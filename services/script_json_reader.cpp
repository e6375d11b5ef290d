#include "services/script_json_reader.h"

namespace services {
namespace {

// The reply is parsed as JSON, never run as code. The walk stops at the first
// value that is not an object and gives it; past the last part it gives
// nothing, so a path ending at an object or array reads as empty. A loaded
// text is parsed once and then read many times.
const char kReaderScript[] =
    "var loadedJson;\n"
    "function strJsonToJsonByFunction(jsonData) {\n"
    "  return JSON.parse(jsonData);\n"
    "}\n"
    "function walkJson(root, b) {\n"
    "  var parts = b.split('.');\n"
    "  var v = root[parts[0]];\n"
    "  var t = typeof v;\n"
    "  var i = 1;\n"
    "  while (t == 'object') {\n"
    "    if (i > parts.length) return undefined;\n"
    "    var q = parts[i++];\n"
    "    t = typeof v[q];\n"
    "    v = v.length > 0 ? v[Number(q)] : v[q];\n"
    "  }\n"
    "  return v;\n"
    "}\n"
    "function getJson(a, b) {\n"
    "  return walkJson(strJsonToJsonByFunction(a), b);\n"
    "}\n"
    "function loadJson(a) {\n"
    "  loadedJson = undefined;\n"
    "  loadedJson = strJsonToJsonByFunction(a);\n"
    "  return true;\n"
    "}\n"
    "function unloadJson() {\n"
    "  loadedJson = undefined;\n"
    "}\n"
    "function getLoadedJson(b) {\n"
    "  return walkJson(loadedJson, b);\n"
    "}\n"
    "function getLoadedLength(b) {\n"
    "  var v = loadedJson[b];\n"
    "  return Array.isArray(v) ? v.length : 0;\n"
    "}\n";

}  // namespace

ScriptJsonReader::ScriptJsonReader() {
  CreateEngine();
  ExecuteStatement(kReaderScript);
}

rt::Text ScriptJsonReader::GetValue(const rt::Text& json, const rt::Text& path) {
  return Run("getJson", json, path);
}

bool ScriptJsonReader::Load(const rt::Text& json) {
  return engine_ && script::ToBool(engine_->Run("loadJson", {json}));
}

void ScriptJsonReader::Unload() {
  if (engine_) engine_->Run("unloadJson", {});
}

rt::Text ScriptJsonReader::GetLoadedValue(const rt::Text& path) {
  return engine_ ? script::ToText(engine_->Run("getLoadedJson", {path})) : rt::Text();
}

int ScriptJsonReader::LoadedArrayLength(const rt::Text& name) {
  if (!engine_) return 0;
  double length = script::ToNumber(engine_->Run("getLoadedLength", {name}));
  return length > 0 && length < 2e9 ? static_cast<int>(length) : 0;
}

bool ScriptJsonReader::ExecuteStatement(const rt::Text& code) {
  if (!engine_) return false;
  engine_->ExecuteStatement(code);
  return script::LastErrorText().empty();
}

void ScriptJsonReader::Reset() {
  if (engine_) engine_->Reset();
}

std::shared_ptr<script::ScriptControl> ScriptJsonReader::GetEngine() const { return engine_; }

rt::Text ScriptJsonReader::Run(const rt::Text& procedure, const rt::Text& arg1,
                               const rt::Text& arg2, const rt::Text& arg3, const rt::Text& arg4,
                               const rt::Text& arg5, const rt::Text& arg6) {
  if (!engine_) return {};
  return script::ToText(engine_->Run(procedure, {arg1, arg2, arg3, arg4, arg5, arg6}));
}

void ScriptJsonReader::CreateEngine() {
  engine_ = script::ScriptControl::Create();
  if (engine_) engine_->SetLanguage("JScript");
}

void ScriptJsonReader::ReleaseEngine() { engine_.reset(); }

}  // namespace services
