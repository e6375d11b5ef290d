// Faults inside the runtime end the program with the runtime's error box.
#pragma once
#include <string>

namespace rt {

// Shows `message` (UTF-8) in an error box when a display is there, writes it to
// standard error otherwise, and ends the process with exit code 1.
[[noreturn]] void FatalError(const std::string& message);

// Replaces what FatalError does (tests use it to observe the fault).
using FatalHandler = void (*)(const std::string& message);
void SetFatalHandler(FatalHandler handler);

}  // namespace rt
