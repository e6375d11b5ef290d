// Ending a process by its id, as the program's shut-down does.
#pragma once

// Ends the process `processId` (this process when `given` is false); true
// when it was ended.
bool TerminateProcessById(int processId, bool given = true);
int GetOwnProcessId();
