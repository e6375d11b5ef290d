// A test hook: when ASSISTANT_TRACE names a file, the runtime appends one
// line per message box, per unloaded window, per settings write that gave up
// waiting for another writer to it and per settings write refused (and why),
// so end-to-end tests can read what a person would have seen.
#pragma once
#include <string>

namespace rt {
void Trace(const std::string& utf8Line);
// Whether the trace is on; diagnostics of the libraries reach stderr only then.
bool Tracing();
}
