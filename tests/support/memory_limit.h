// Running a piece of work in a child process whose address space may grow by
// no more than a given amount: an allocation past it fails there (and the
// child ends abnormally) instead of taking the machine's memory.
#pragma once
#include <cstddef>
#include <functional>

namespace test {

// The child's exit code: `work`'s result (0..255), or -1 when it did not exit
// normally (an allocation failed and ended it, a signal).
int RunWithinMemory(std::size_t extraBytes, const std::function<int()>& work);

}  // namespace test
