#include "services/script_json_reader.h"

namespace services {
namespace {

// The reply is parsed as JSON, never run as code. The walk stops at the first
// value that is not an object and gives it; past the last part it gives
// nothing, so a path ending at an object or array reads as empty.
const char kReaderScript[] =
    "function strJsonToJsonByFunction(jsonData) {\n"
    "  return JSON.parse(jsonData);\n"
    "}\n"
    "function getJson(a, b) {\n"
    "  var parts = b.split('.');\n"
    "  var v = strJsonToJsonByFunction(a)[parts[0]];\n"
    "  var t = typeof v;\n"
    "  var i = 1;\n"
    "  while (t == 'object') {\n"
    "    if (i > parts.length) return undefined;\n"
    "    var q = parts[i++];\n"
    "    t = typeof v[q];\n"
    "    v = v.length > 0 ? v[Number(q)] : v[q];\n"
    "  }\n"
    "  return v;\n"
    "}\n";

}  // namespace

ScriptJsonReader::ScriptJsonReader() {
  CreateEngine();
  ExecuteStatement(kReaderScript);
}

rt::Text ScriptJsonReader::GetValue(const rt::Text& json, const rt::Text& path) {
  return Run("getJson", json, path);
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
