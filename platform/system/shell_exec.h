// Shell verbs, the default browser and who the user is.
#pragma once
#include <vector>

#include "platform/runtime/types.h"

namespace sys {

// The verb "open" on a file: an executable file is started (in `directory`,
// or the current one), anything else goes to the desktop's opener. True when
// something was started.
bool ShellOpen(const rt::Text& file, const rt::Text& parameters = {}, const rt::Text& directory = {});
// Opens a web address in the default browser.
bool OpenUrl(const rt::Text& url);
// The login name of the user running the program.
rt::Text UserName();
// Starts `program` with `arguments` in `directory`; the new process's id, or 0.
int StartProcess(const rt::Text& program, const std::vector<rt::Text>& arguments, const rt::Text& directory = {});

}  // namespace sys

namespace sys {
// This process's id.
int CurrentProcessId();
// Ends the process `pid` at once (its exit code is not chosen here); false
// when no such process exists or it may not be ended.
bool TerminateProcess(int pid);
}  // namespace sys
