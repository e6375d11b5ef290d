// DLL functions: each is bound by name at its first call. A function that
// cannot be bound ends the program with the runtime's error box.
#pragma once
#include <atomic>

namespace rt {

// Looks `symbol` up in `library` (loaded once, kept for the process); ends the
// program through FatalError when either cannot be found.
void* BindDllFunction(const char* library, const char* symbol);

// One entry of the DLL-function table: a typed function pointer resolved on
// first use and cached.
template <typename Fn>
class DllFunction {
 public:
  constexpr DllFunction(const char* library, const char* symbol) : library_(library), symbol_(symbol) {}
  template <typename... Args>
  auto operator()(Args... args) {
    return Get()(args...);
  }
  Fn* Get() {
    Fn* fn = fn_.load(std::memory_order_acquire);
    if (!fn) {
      fn = reinterpret_cast<Fn*>(BindDllFunction(library_, symbol_));
      fn_.store(fn, std::memory_order_release);
    }
    return fn;
  }

 private:
  const char* library_;
  const char* symbol_;
  std::atomic<Fn*> fn_{nullptr};
};

}  // namespace rt
