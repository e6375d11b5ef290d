// One JSON value kept alive in a script engine as the global variable "da",
// read and written by member paths: dotted (data.name_show) or in brackets
// (['n'][6]). Failures give "", 0 or false and change nothing.
#pragma once
#include <memory>
#include <vector>

#include "platform/runtime/types.h"
#include "platform/script/script_control.h"

namespace services {

class JsonDocument {
 public:
  // Type codes of GetType.
  enum : int { kNull = 0, kNumber = 2, kObject = 4, kArray = 5, kString = 6, kOther = -1 };

  // A document with its own engine holding {}.
  JsonDocument();
  // A copy shares the engine, so both see one value.
  JsonDocument(const JsonDocument&) = default;
  JsonDocument& operator=(const JsonDocument&) = default;

  void CreateEngine();
  // Parses `json` in a fresh engine; true when the value is neither null nor
  // missing. The text is parsed as JSON, never run.
  bool Parse(const rt::Text& json);
  rt::Text ToText();
  // `value` as a string, or with `raw` as a JSON text ("" counts as {}).
  void SetValue(const rt::Text& path, const rt::Text& value, bool raw = false);
  void SetObject(const rt::Text& path, const rt::Text& json);
  void SetNumber(const rt::Text& path, double number);
  double GetNumber(const rt::Text& path);
  rt::Text GetJson(const rt::Text& path);
  rt::Text GetText(const rt::Text& path, bool json = false);
  JsonDocument GetDocument(const rt::Text& path);
  int GetMemberCount(const rt::Text& path = {});
  // Makes the member an array first when it is none.
  void Push(const rt::Text& value, const rt::Text& path = {}, bool raw = false);
  JsonDocument GetElementDocument(int index, const rt::Text& path = {});
  rt::Text GetElement(int index, const rt::Text& path = {}, bool json = false);
  void SetElement(int index, const rt::Text& value, bool raw = false);
  void RemoveElement(int index);
  void RemoveMember(const rt::Text& path);
  // kNull or kObject: {}; kArray: an empty array; any other code: nothing.
  void Reset(int type);
  void Assign(const rt::Text& value, bool raw = false);
  // True when the member exists and is not null.
  bool Has(const rt::Text& path);
  // Replaces `keys` by the member names; gives their number.
  int GetKeys(std::vector<rt::Text>& keys, const rt::Text& path = {});
  int GetType(const rt::Text& path = {});
  void Clear();

 private:
  script::Value Eval(const rt::Text& code);
  rt::Text variableName_ = "da";
  std::shared_ptr<script::ScriptControl> engine_;
};

}  // namespace services
