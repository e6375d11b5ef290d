#include "platform/system/terminate_process.h"

#include "platform/system/child_process.h"

bool TerminateProcessById(int processId, bool given) {
  return sys::TerminateProcess(given ? processId : GetOwnProcessId());
}

int GetOwnProcessId() { return sys::CurrentProcessId(); }
