// Memory for code made at run time: it is written while writable and then
// turned into code, which is never writable again.
#pragma once
#include <cstddef>

namespace sys {

// Readable and writable memory of at least `size` bytes, starting on a page;
// nullptr when the system gives none. It is never released.
void* AllocateWritableMemory(std::size_t size);

// Makes memory from AllocateWritableMemory executable and read-only; false
// when the system refuses.
bool MakeMemoryExecutable(void* address, std::size_t size);

}  // namespace sys
