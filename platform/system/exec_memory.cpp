#include "platform/system/exec_memory.h"

#include <sys/mman.h>

namespace sys {

void* AllocateWritableMemory(std::size_t size) {
  if (size == 0) return nullptr;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool MakeMemoryExecutable(void* address, std::size_t size) {
  return mprotect(address, size, PROT_READ | PROT_EXEC) == 0;
}

}  // namespace sys
