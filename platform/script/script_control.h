// A script engine standing in for the COM script control: one JavaScript
// global scope that code is added to, evaluated in and whose functions are
// run by name. Texts in and out are GBK. No call throws: a failure gives a
// failed value and leaves its text in the calling thread's error state.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/runtime/types.h"

namespace script {

// A call's result before the caller asks for it as a type.
struct Value {
  enum class Kind { Failed, Undefined, Null, Boolean, Number, String, Other };
  Kind kind = Kind::Failed;
  bool boolean = false;
  double number = 0;
  // A string's characters, or the engine's text form of an object.
  rt::Text text;
};

// Conversions as the runtime's object commands make them: a value that cannot
// be converted (null, an object as a number) gives "", 0 or false and sets the
// error state.
rt::Text ToText(const Value& value);
double ToNumber(const Value& value);
bool ToBool(const Value& value);

// Error text of the calling thread's last script call; empty after a call
// that succeeded.
rt::Text LastErrorText();

// The longest one call (AddCode, ExecuteStatement, Eval, Run) may run before
// it fails like a script error; the engine stays usable. The installed engine
// has no interrupt hook, so the limit is checked at each allocation the
// script makes: a loop that allocates nothing is not stopped (no outside text
// ever becomes code, and the program's own scripts have no such loop).
// (<chrono> stays out: this header is read by code built for GBK.)
constexpr int kDefaultTimeLimitMs = 5000;
// The most memory one engine's heap may hold; an allocation past it fails as
// one past the time limit does. Far more than the largest reply parsed needs.
constexpr std::size_t kMaxHeapBytes = std::size_t{32} << 20;
void SetTimeLimitMs(int milliseconds);
int TimeLimitMs();

class ScriptControl {
 public:
  // An engine without a language; nullptr when none can be made.
  static std::shared_ptr<ScriptControl> Create();
  ~ScriptControl();
  ScriptControl(const ScriptControl&) = delete;
  ScriptControl& operator=(const ScriptControl&) = delete;

  // "JavaScript" or "JScript"; code calls fail until one is set.
  bool SetLanguage(const rt::Text& language);
  // Runs statements at global scope and keeps what they declare.
  bool AddCode(const rt::Text& code);
  bool ExecuteStatement(const rt::Text& code);
  // The value of the last expression statement run.
  Value Eval(const rt::Text& code);
  // Calls a global function with text arguments.
  Value Run(const rt::Text& procedure, const std::vector<rt::Text>& args);
  // Discards all loaded code; the language stays.
  void Reset();

 private:
  struct Heap;
  ScriptControl();
  bool Ready();
  std::unique_ptr<Heap> heap_;
  bool hasLanguage_ = false;
};

}  // namespace script
