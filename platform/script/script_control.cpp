#include "platform/script/script_control.h"

#include <duktape.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/script/script_error.h"
#include "platform/script/script_text.h"

namespace script {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> timeLimitMs{kDefaultTimeLimitMs};

// The end of the running call's time, and the heap's size. Once the time has
// passed, every allocation fails, and the engine raises an error that unwinds
// the call. Each failed allocation first makes the engine collect its whole
// heap several times over, so the heap is bounded as well: that keeps those
// collections, and the unwinding, short whatever the script has built.
struct Deadline {
  bool armed = false;
  Clock::time_point at;
  std::size_t heapBytes = 0;
  bool Passed() const { return armed && Clock::now() >= at; }
  bool Refuses(std::size_t more) const { return heapBytes + more > kMaxHeapBytes || Passed(); }
};

void* Allocate(void* state, duk_size_t size) {
  auto* d = static_cast<Deadline*>(state);
  if (d->Refuses(size)) return nullptr;
  void* block = std::malloc(size);
  if (block) d->heapBytes += malloc_usable_size(block);
  return block;
}

void* Reallocate(void* state, void* block, duk_size_t size) {
  auto* d = static_cast<Deadline*>(state);
  const std::size_t old = malloc_usable_size(block);
  if (size == 0) {
    std::free(block);
    d->heapBytes -= old;
    return nullptr;
  }
  if (size > old && d->Refuses(size - old)) return nullptr;
  void* moved = std::realloc(block, size);
  if (moved) d->heapBytes = d->heapBytes - old + malloc_usable_size(moved);
  return moved;
}

void Release(void* state, void* block) {
  static_cast<Deadline*>(state)->heapBytes -= malloc_usable_size(block);
  std::free(block);
}

// Runs one protected engine call under the time limit.
template <typename Call>
duk_int_t Timed(Deadline& deadline, Call call) {
  deadline.at = Clock::now() + std::chrono::milliseconds(TimeLimitMs());
  deadline.armed = true;
  duk_int_t rc = call();
  deadline.armed = false;
  return rc;
}

bool IsLanguageName(const rt::Text& name) {
  rt::Text lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "javascript" || lower == "jscript";
}

// The error on top of the stack as the error state's text.
void TakeError(duk_context* ctx) {
  SetLastError(FromEngineText(duk_safe_to_string(ctx, -1)));
  duk_set_top(ctx, 0);
}

Value TakeValue(duk_context* ctx) {
  Value v;
  switch (duk_get_type(ctx, -1)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED: v.kind = Value::Kind::Undefined; break;
    case DUK_TYPE_NULL: v.kind = Value::Kind::Null; break;
    case DUK_TYPE_BOOLEAN:
      v.kind = Value::Kind::Boolean;
      v.boolean = duk_get_boolean(ctx, -1);
      break;
    case DUK_TYPE_NUMBER:
      v.kind = Value::Kind::Number;
      v.number = duk_get_number(ctx, -1);
      break;
    case DUK_TYPE_STRING: {
      duk_size_t len = 0;
      const char* s = duk_get_lstring(ctx, -1, &len);
      v.kind = Value::Kind::String;
      v.text = FromEngineText(std::string_view(s, len));
      break;
    }
    default: {
      duk_size_t len = 0;
      const char* s = duk_safe_to_lstring(ctx, -1, &len);
      v.kind = Value::Kind::Other;
      v.text = FromEngineText(std::string_view(s, len));
      break;
    }
  }
  duk_set_top(ctx, 0);
  return v;
}

}  // namespace

struct ScriptControl::Heap {
  Heap() : ctx(duk_create_heap(&Allocate, &Reallocate, &Release, &deadline, nullptr)) {}
  ~Heap() {
    if (ctx) duk_destroy_heap(ctx);
  }
  Deadline deadline;  // before ctx: the allocator reads it while the heap is made
  duk_context* ctx;
};

void SetTimeLimitMs(int milliseconds) { timeLimitMs = milliseconds; }

int TimeLimitMs() { return timeLimitMs; }

ScriptControl::ScriptControl() : heap_(std::make_unique<Heap>()) {}

ScriptControl::~ScriptControl() = default;

std::shared_ptr<ScriptControl> ScriptControl::Create() {
  std::shared_ptr<ScriptControl> control(new ScriptControl);
  if (!control->heap_->ctx) return nullptr;
  return control;
}

bool ScriptControl::Ready() {
  if (!hasLanguage_) {
    SetLastError("The operation is not allowed before the language is set");
    return false;
  }
  if (!heap_->ctx) {
    SetLastError("Out of memory");
    return false;
  }
  SetLastError({});
  duk_set_top(heap_->ctx, 0);
  return true;
}

bool ScriptControl::SetLanguage(const rt::Text& language) {
  if (!IsLanguageName(language)) {
    SetLastError("The language is not supported");
    return false;
  }
  SetLastError({});
  hasLanguage_ = true;
  return true;
}

bool ScriptControl::AddCode(const rt::Text& code) { return ExecuteStatement(code); }

bool ScriptControl::ExecuteStatement(const rt::Text& code) {
  if (!Ready()) return false;
  std::string source = ToEngineText(code);
  if (Timed(heap_->deadline, [&] { return duk_peval_lstring(heap_->ctx, source.data(), source.size()); }) != 0) {
    TakeError(heap_->ctx);
    return false;
  }
  duk_set_top(heap_->ctx, 0);
  return true;
}

Value ScriptControl::Eval(const rt::Text& code) {
  if (!Ready()) return {};
  std::string source = ToEngineText(code);
  if (Timed(heap_->deadline, [&] { return duk_peval_lstring(heap_->ctx, source.data(), source.size()); }) != 0) {
    TakeError(heap_->ctx);
    return {};
  }
  return TakeValue(heap_->ctx);
}

Value ScriptControl::Run(const rt::Text& procedure, const std::vector<rt::Text>& args) {
  if (!Ready()) return {};
  duk_context* ctx = heap_->ctx;
  std::string name = ToEngineText(procedure);
  if (!duk_get_global_lstring(ctx, name.data(), name.size()) || !duk_is_callable(ctx, -1)) {
    duk_set_top(ctx, 0);
    SetLastError("The procedure is not defined");
    return {};
  }
  for (const rt::Text& arg : args) {
    std::string text = ToEngineText(arg);
    duk_push_lstring(ctx, text.data(), text.size());
  }
  if (Timed(heap_->deadline, [&] { return duk_pcall(ctx, static_cast<duk_idx_t>(args.size())); }) != 0) {
    TakeError(ctx);
    return {};
  }
  return TakeValue(ctx);
}

void ScriptControl::Reset() {
  heap_ = std::make_unique<Heap>();
  SetLastError({});
}

}  // namespace script
