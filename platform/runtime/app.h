// The runtime's life: start, message loop, exit, and the main thread.
#pragma once
#include <functional>

#include "types.h"

namespace rt {

// Starts the runtime (application object, program directory as the current
// directory, templates and resources ready), calls `entry` and ends the
// program with its result through Exit. TERM, HUP and INT end it through Exit
// as well.
[[noreturn]] void Run(int argc, char** argv, int (*entry)());

// Qt's own texts (standard dialogs, message box buttons) in Chinese, as the
// program speaks; Run does it.
void InstallQtTranslations();

void AddExitCallback(void (*callback)());
// What must not outlive the process even when it ends without its exit
// callbacks (ExitAtOnce); such a callback may run beside the main thread.
void AddUrgentExitCallback(void (*callback)());
// Runs the message loop until WM_QUIT or until no loaded window is left.
int RunMessageLoop();
// Ends the program: from now on no event handler runs; the exit callbacks
// run, the runtime releases what it holds and the process ends with `code`.
// From a worker thread the main thread carries it out.
[[noreturn]] void Exit(int code);
bool Exiting();
// Ends the process from any thread without waiting for the main thread: the
// urgent exit callbacks run, then the process ends with `code`.
[[noreturn]] void ExitAtOnce(int code);

void ProcessPendingMessages();
// Waits `ms` milliseconds while processing messages.
void WaitProcessing(int ms);
// Runs `work` on a thread of its own and processes messages until it is
// done, so that the windows keep answering; what it throws is thrown here.
// Off the main thread, or when no thread can be started, it just runs it.
// When the message loop ends first (the program is ending), `cancel` asks
// the work to end soon, and it is waited for.
void RunWhileProcessing(const std::function<void()>& work, const std::function<void()>& cancel = {});
// Milliseconds since an arbitrary start (the system's tick count).
unsigned TickCount();

bool IsMainThread();
// Runs `fn` on the main thread and waits for it (at once when already there).
void RunOnMainThread(const std::function<void()>& fn);

// Starts `routine` on a new thread that nobody waits for.
void StartThread(void (*routine)());

}  // namespace rt
