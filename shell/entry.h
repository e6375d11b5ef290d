// Program entry, start-up and the ways the program ends.
#pragma once

int ProgramEntry();
int StartupRoutine();
void OnMainWindowDestroy();
void OnMenuExit();
// Runs `routine` on a new thread that nobody waits for.
void StartThread(void (*routine)());
