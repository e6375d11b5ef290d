// Running a piece of work in a child process whose address space may grow by
// no more than a given amount: an allocation past it fails there (and the
// child ends abnormally) instead of taking the machine's memory.
#pragma once
#include <cstddef>
#include <functional>

namespace test {

// `work`'s result (0..99), or -1 when the child did not end by returning it:
// an allocation failed and ended it (a sanitizer's report, an uncaught
// exception), or a signal. What the child leaves unfreed is not reported.
// With `processorSeconds`, the child's processor time is bounded too (a
// generous deadline for work that must end): a child past it is ended.
int RunWithinMemory(std::size_t extraBytes, const std::function<int()>& work, int processorSeconds = 0);

}  // namespace test
