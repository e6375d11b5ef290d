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

// Starts an unrelated process ("sleep 600") with the id `pid`, as one that
// took over the id of a process that has ended (root only: the kernel's
// counter of the last id given is set for it). Its id, or 0 when that id
// could not be had.
pid_t StartWithId(pid_t pid);
// Kills and reaps a child of this process; nothing for 0.
void Reap(pid_t pid);
// A child process that holds the advisory lock on the folder `dir` (as
// another writer of the settings files there would) until it is reaped;
// its id once it holds the lock, 0 when it could not take it.
pid_t HoldFolderLock(const std::string& dir);

}  // namespace test
