#include "platform/system/exec_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The permissions ("rw-p", "r-xp", ...) of the mapping that holds `address`.
std::string Permissions(const void* address) {
  auto a = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::string perms;
    in >> std::hex >> from >> dash >> to >> perms;
    if (a >= from && a < to) return perms;
  }
  return "";
}

TEST(ExecMemory, WrittenThenRunAsReadOnlyCode) {
  // mov eax, 42; ret
  const std::uint8_t code[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
  void* memory = sys::AllocateWritableMemory(sizeof code);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 4096, 0u);
  EXPECT_EQ(Permissions(memory), "rw-p");
  std::memcpy(memory, code, sizeof code);

  ASSERT_TRUE(sys::MakeMemoryExecutable(memory, sizeof code));
  EXPECT_EQ(Permissions(memory), "r-xp");
  EXPECT_EQ(reinterpret_cast<int (*)()>(memory)(), 42);
}

TEST(ExecMemory, NothingForZeroBytes) { EXPECT_EQ(sys::AllocateWritableMemory(0), nullptr); }

}  // namespace
