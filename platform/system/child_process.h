// Processes the program starts for itself and ends again: they never outlive
// it, and ending one never reaches a process that later took over its id.
#pragma once
#include <vector>

#include "platform/runtime/types.h"

namespace sys {

// Starts `program` with `arguments` in `directory` (the current one when
// empty). The child is killed when this process ends, whichever way it ends.
// The new process's id, or 0 when it could not be started.
int StartProcess(const rt::Text& program, const std::vector<rt::Text>& arguments, const rt::Text& directory = {});
// Whether a process started by StartProcess has not ended yet.
bool ChildRunning(int pid);
// Waits up to `ms` for a process started by StartProcess to end; whether it has.
bool WaitChildEnded(int pid, int ms);
// Ends the process `pid` at once (its exit code is not chosen here); false
// when no such process exists or it may not be ended. A child of
// StartProcess that has already ended is never signalled, whoever holds its
// id now.
bool TerminateProcess(int pid);
// This process's id.
int CurrentProcessId();

}  // namespace sys
