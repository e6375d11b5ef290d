// Program entry, start-up and the ways the program ends.
#pragma once

int ProgramEntry();
int StartupRoutine();
void OnMainWindowDestroy();
void OnMenuExit();
// Ends the process `processId` (this process when `given` is false); true
// when it was ended.
bool TerminateProcessById(int processId, bool given = true);
int GetOwnProcessId();
// Runs `routine` on a new thread that nobody waits for.
void StartThread(void (*routine)());
