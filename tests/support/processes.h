// Looking at other processes from a test: whether one is gone, what it is,
// and every process below one.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

// Gone, or a zombie that will never run again.
bool Gone(pid_t pid);
// Its command name ("main.dll", "QtWebEngineProc"), empty when gone.
std::string CommandName(pid_t pid);
// Its children, their children and so on.
std::vector<pid_t> Descendants(pid_t root);

}  // namespace test
