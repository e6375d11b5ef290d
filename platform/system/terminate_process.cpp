#include "platform/system/terminate_process.h"

#include "platform/system/shell_exec.h"

bool TerminateProcessById(int processId, bool given) {
  return sys::TerminateProcess(given ? processId : GetOwnProcessId());
}

int GetOwnProcessId() { return sys::CurrentProcessId(); }
