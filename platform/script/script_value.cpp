#include <cstdlib>

#include "platform/script/script_control.h"
#include "platform/script/script_error.h"
#include "platform/script/script_text.h"

namespace script {
namespace {

thread_local rt::Text lastError;

const char kTypeMismatch[] = "Type mismatch";

bool EqualsFolded(const rt::Text& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && !b[i];
}

// A text read as a whole number text, allowing surrounding spaces.
bool ParseNumber(const rt::Text& text, double& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  out = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

}  // namespace

void SetLastError(const rt::Text& text) { lastError = text; }

rt::Text LastErrorText() { return lastError; }

rt::Text ToText(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Undefined:
    case Value::Kind::Failed: return {};
    case Value::Kind::Boolean: return value.boolean ? "true" : "false";
    case Value::Kind::Number: return NumberText(value.number);
    case Value::Kind::String:
    case Value::Kind::Other: return value.text;
    case Value::Kind::Null: break;
  }
  SetLastError(kTypeMismatch);
  return {};
}

double ToNumber(const Value& value) {
  double number = 0;
  switch (value.kind) {
    case Value::Kind::Undefined:
    case Value::Kind::Failed: return 0;
    case Value::Kind::Boolean: return value.boolean ? -1 : 0;
    case Value::Kind::Number: return value.number;
    case Value::Kind::String:
      if (ParseNumber(value.text, number)) return number;
      break;
    case Value::Kind::Null:
    case Value::Kind::Other: break;
  }
  SetLastError(kTypeMismatch);
  return 0;
}

bool ToBool(const Value& value) {
  double number = 0;
  switch (value.kind) {
    case Value::Kind::Undefined:
    case Value::Kind::Failed: return false;
    case Value::Kind::Boolean: return value.boolean;
    case Value::Kind::Number: return value.number != 0;
    case Value::Kind::String:
      if (EqualsFolded(value.text, "true")) return true;
      if (EqualsFolded(value.text, "false")) return false;
      if (ParseNumber(value.text, number)) return number != 0;
      break;
    case Value::Kind::Null:
    case Value::Kind::Other: break;
  }
  SetLastError(kTypeMismatch);
  return false;
}

}  // namespace script
