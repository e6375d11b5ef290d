#include "shell/method_thunk.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/system/exec_memory.h"

std::uintptr_t ThunkEpilogue = 0;

namespace {

using Code = std::vector<std::uint8_t>;

constexpr int kMaxArgumentWords = 128;
constexpr int kRegisterArguments = 6;  // rdi, rsi, rdx, rcx, r8, r9

// Frame of a callback call, below the saved rbp (all offsets from rbp):
//   -8 .. -40  rbx, r12, r13, r14, r15
//   -48        the caller's x87 control word; -44 the caller's MXCSR
//   -56        the variable that holds the object
//   -64        MXCSR's initial value, to load it
// then the operation's stack arguments, the first at the aligned rsp.
constexpr int kFixedFrame = 64;
constexpr int kSavedRegisterBytes = 40;

// The shared return path: the operation returns here with the callback's rbp
// untouched (it is callee-saved), and rax/rdx/xmm0 hold its result.
const std::uint8_t kEpilogue[] = {
    0xD9, 0x6D, 0xD0,        // fldcw   [rbp-48]
    0x0F, 0xAE, 0x55, 0xD4,  // ldmxcsr [rbp-44]
    0x48, 0x8B, 0x5D, 0xF8,  // mov rbx, [rbp-8]
    0x4C, 0x8B, 0x65, 0xF0,  // mov r12, [rbp-16]
    0x4C, 0x8B, 0x6D, 0xE8,  // mov r13, [rbp-24]
    0x4C, 0x8B, 0x75, 0xE0,  // mov r14, [rbp-32]
    0x4C, 0x8B, 0x7D, 0xD8,  // mov r15, [rbp-40]
    0xC9,                    // leave
    0xC3,                    // ret
};

void Put(Code& code, std::initializer_list<std::uint8_t> bytes) { code.insert(code.end(), bytes); }

template <typename T>
void PutValue(Code& code, T value) {
  std::uint8_t bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  code.insert(code.end(), bytes, bytes + sizeof value);
}

// The code of one callback. The operation gets one integer argument more than
// the callback (the object reference in rdi), so the callback's register
// arguments move up by one and its sixth, r9, becomes the operation's first
// stack argument; its own stack arguments follow.
Code AssembleCallback(std::uintptr_t object, std::uintptr_t operation, std::uintptr_t epilogue,
                      int argumentWords) {
  int stackWords = argumentWords + 1 > kRegisterArguments ? argumentWords + 1 - kRegisterArguments : 0;
  int frame = kFixedFrame + (stackWords * 8 + 15) / 16 * 16;

  Code code;
  Put(code, {0x55});                    // push rbp
  Put(code, {0x48, 0x89, 0xE5});        // mov rbp, rsp
  Put(code, {0x53});                    // push rbx
  Put(code, {0x41, 0x54});              // push r12
  Put(code, {0x41, 0x55});              // push r13
  Put(code, {0x41, 0x56});              // push r14
  Put(code, {0x41, 0x57});              // push r15
  Put(code, {0x48, 0x81, 0xEC});        // sub rsp, frame - 40 (rsp is now 16-aligned)
  PutValue<std::int32_t>(code, frame - kSavedRegisterBytes);
  Put(code, {0xD9, 0x7D, 0xD0});        // fnstcw  [rbp-48]
  Put(code, {0x0F, 0xAE, 0x5D, 0xD4});  // stmxcsr [rbp-44]
  Put(code, {0xDB, 0xE3});              // fninit
  Put(code, {0xC7, 0x45, 0xC0});        // mov dword [rbp-64], 0x1F80
  PutValue<std::uint32_t>(code, 0x1F80);
  Put(code, {0x0F, 0xAE, 0x55, 0xC0});  // ldmxcsr [rbp-64]
  if (stackWords >= 1) {
    Put(code, {0x4C, 0x89, 0x0C, 0x24});  // mov [rsp], r9
  }
  if (stackWords >= 2) {
    Put(code, {0x31, 0xC0});  // xor eax, eax
    std::size_t loop = code.size();
    Put(code, {0x4C, 0x8B, 0x54, 0xC5, 0x10});  // mov r10, [rbp+rax*8+16]
    Put(code, {0x4C, 0x89, 0x54, 0xC4, 0x08});  // mov [rsp+rax*8+8], r10
    Put(code, {0xFF, 0xC0});                    // inc eax
    Put(code, {0x3D});                          // cmp eax, stackWords - 1
    PutValue<std::int32_t>(code, stackWords - 1);
    Put(code, {0x72});  // jb loop
    code.push_back(static_cast<std::uint8_t>(loop - (code.size() + 1)));
  }
  Put(code, {0x4D, 0x89, 0xC1});        // mov r9, r8
  Put(code, {0x49, 0x89, 0xC8});        // mov r8, rcx
  Put(code, {0x48, 0x89, 0xD1});        // mov rcx, rdx
  Put(code, {0x48, 0x89, 0xF2});        // mov rdx, rsi
  Put(code, {0x48, 0x89, 0xFE});        // mov rsi, rdi
  Put(code, {0x48, 0xB8});              // mov rax, object
  PutValue(code, object);
  Put(code, {0x48, 0x89, 0x45, 0xC8});  // mov [rbp-56], rax
  Put(code, {0x48, 0x8D, 0x7D, 0xC8});  // lea rdi, [rbp-56]
  Put(code, {0x49, 0xBA});              // mov r10, epilogue
  PutValue(code, epilogue);
  Put(code, {0x41, 0x52});  // push r10: the operation returns to the shared path
  Put(code, {0x49, 0xBB});  // mov r11, operation
  PutValue(code, operation);
  Put(code, {0x41, 0xFF, 0xE3});  // jmp r11
  return code;
}

// A copy of `code` in memory that is written first and then made executable
// and read-only; 0 when the system gives no such memory.
std::uintptr_t MakeExecutableCopy(const std::uint8_t* code, std::size_t size) {
  void* memory = sys::AllocateWritableMemory(size);
  if (!memory) return 0;
  std::memcpy(memory, code, size);
  if (!sys::MakeMemoryExecutable(memory, size)) return 0;
  return reinterpret_cast<std::uintptr_t>(memory);
}

}  // namespace

std::uintptr_t GetThunkEpilogue() {
  if (ThunkEpilogue == 0) ThunkEpilogue = MakeExecutableCopy(kEpilogue, sizeof kEpilogue);
  return ThunkEpilogue;
}

std::uintptr_t BuildMethodThunk(void* object, MethodEntry operation, int argumentWords,
                                bool /*callerRemovesArguments: the same code under System V*/) {
  if (!operation) return 0;
  if (argumentWords < 0 || argumentWords > kMaxArgumentWords) return 0;
  std::uintptr_t epilogue = GetThunkEpilogue();
  if (epilogue == 0) return 0;
  Code code = AssembleCallback(reinterpret_cast<std::uintptr_t>(object),
                               reinterpret_cast<std::uintptr_t>(operation), epilogue, argumentWords);
  return MakeExecutableCopy(code.data(), code.size());
}
