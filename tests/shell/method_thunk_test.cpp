#include "shell/method_thunk.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <utility>
#include <vector>

// Hand-written callers and operations: only machine code can set and check
// registers around a call, or break the calling convention on purpose.
//
// CallMeasuringStack(fn): calls fn with the words 1000..1013 (six in
// registers, eight on the stack) and returns how many bytes fn removed from
// the stack.
// CallCheckingRegisters(fn): calls fn with patterns in rbx and r12..r15 and
// returns a mask of those that changed (bit 0 rbx .. bit 4 r15), plus the low
// byte of fn's result shifted left by 8.
// TrashingOperation: overwrites rbx and r12..r15 without restoring them and
// returns 7.
asm(R"(
  .intel_syntax noprefix
  .text
  .globl CallMeasuringStack
  .type CallMeasuringStack, @function
CallMeasuringStack:
  push rbx
  mov rbx, rsp
  sub rsp, 64
  mov r11, rdi
  mov qword ptr [rsp], 1006
  mov qword ptr [rsp+8], 1007
  mov qword ptr [rsp+16], 1008
  mov qword ptr [rsp+24], 1009
  mov qword ptr [rsp+32], 1010
  mov qword ptr [rsp+40], 1011
  mov qword ptr [rsp+48], 1012
  mov qword ptr [rsp+56], 1013
  mov edi, 1000
  mov esi, 1001
  mov edx, 1002
  mov ecx, 1003
  mov r8d, 1004
  mov r9d, 1005
  call r11
  mov rax, rsp
  sub rax, rbx
  add rax, 64
  mov rsp, rbx
  pop rbx
  ret

  .globl CallCheckingRegisters
  .type CallCheckingRegisters, @function
CallCheckingRegisters:
  push rbx
  push r12
  push r13
  push r14
  push r15
  mov r11, rdi
  mov rbx, 0x1111111111111111
  mov r12, 0x2222222222222222
  mov r13, 0x3333333333333333
  mov r14, 0x4444444444444444
  mov r15, 0x5555555555555555
  call r11
  movzx eax, al
  shl eax, 8
  mov rcx, 0x1111111111111111
  cmp rbx, rcx
  je 1f
  or eax, 1
1:
  mov rcx, 0x2222222222222222
  cmp r12, rcx
  je 2f
  or eax, 2
2:
  mov rcx, 0x3333333333333333
  cmp r13, rcx
  je 3f
  or eax, 4
3:
  mov rcx, 0x4444444444444444
  cmp r14, rcx
  je 4f
  or eax, 8
4:
  mov rcx, 0x5555555555555555
  cmp r15, rcx
  je 5f
  or eax, 16
5:
  pop r15
  pop r14
  pop r13
  pop r12
  pop rbx
  ret

  .globl TrashingOperation
  .type TrashingOperation, @function
TrashingOperation:
  xor ebx, ebx
  xor r12d, r12d
  xor r13d, r13d
  xor r14d, r14d
  xor r15d, r15d
  mov eax, 7
  ret
  .att_syntax prefix
)");

extern "C" std::int64_t CallMeasuringStack(std::uintptr_t fn);
extern "C" std::uint32_t CallCheckingRegisters(std::uintptr_t fn);
extern "C" void TrashingOperation();

namespace {

using Word = std::uint64_t;
template <std::size_t>
using WordAt = Word;

constexpr Word kResult = 0x1122334455667788;

struct Seen {
  void* object = nullptr;
  std::vector<Word> words;
  void* returnAddress = nullptr;
};
Seen seen;

template <std::size_t... I>
Word Operation(void** self, WordAt<I>... words) {
  seen.object = *self;
  seen.words = {words...};
  seen.returnAddress = __builtin_return_address(0);
  return kResult;
}

template <std::size_t... I>
MethodEntry OperationEntry(std::index_sequence<I...>) {
  return reinterpret_cast<MethodEntry>(&Operation<I...>);
}

template <std::size_t... I>
Word CallWithWords(std::uintptr_t callback, std::index_sequence<I...>) {
  return reinterpret_cast<Word (*)(WordAt<I>...)>(callback)((1000 + I)...);
}

std::vector<Word> WordsFrom1000(std::size_t n) {
  std::vector<Word> words;
  for (std::size_t i = 0; i < n; ++i) words.push_back(1000 + i);
  return words;
}

// The callback of `N` words passes the object reference and its N arguments
// in order, and hands back the operation's result.
template <std::size_t N>
void ExpectWordsPassedOn() {
  int object = 0;
  std::uintptr_t callback =
      BuildMethodThunk(&object, OperationEntry(std::make_index_sequence<N>()), static_cast<int>(N));
  ASSERT_NE(callback, 0u) << N << " words";
  seen = {};
  EXPECT_EQ(CallWithWords(callback, std::make_index_sequence<N>()), kResult) << N << " words";
  EXPECT_EQ(seen.object, &object) << N << " words";
  EXPECT_EQ(seen.words, WordsFrom1000(N)) << N << " words";
}

TEST(MethodThunk, PassesTheObjectAndTheArgumentWordsInOrder) {
  // Around the six argument registers: all in registers, the last register
  // word moved to the stack, stack words behind it, and the most accepted.
  ExpectWordsPassedOn<0>();
  ExpectWordsPassedOn<1>();
  ExpectWordsPassedOn<4>();
  ExpectWordsPassedOn<5>();
  ExpectWordsPassedOn<6>();
  ExpectWordsPassedOn<7>();
  ExpectWordsPassedOn<8>();
  ExpectWordsPassedOn<13>();
  ExpectWordsPassedOn<14>();
  ExpectWordsPassedOn<128>();
}

TEST(MethodThunk, NoArgumentWordsIgnoresTheCallersArguments) {
  // As a timer procedure: four arguments that the operation does not get.
  int object = 0;
  std::uintptr_t callback = BuildMethodThunk(&object, OperationEntry(std::index_sequence<>()));
  ASSERT_NE(callback, 0u);
  seen = {};
  reinterpret_cast<void (*)(void*, std::uint32_t, std::uintptr_t, std::uint32_t)>(callback)(
      nullptr, 0x113, 5, 123456);
  EXPECT_EQ(seen.object, &object);
  EXPECT_TRUE(seen.words.empty());
}

TEST(MethodThunk, TheCallerRemovesStackArgumentsUnderEitherOption) {
  // System V knows only the caller-removes convention: a callback that
  // removed its stack words would break every compiled caller.
  for (bool callerRemoves : {false, true}) {
    int object = 0;
    std::uintptr_t callback =
        BuildMethodThunk(&object, OperationEntry(std::make_index_sequence<14>()), 14, callerRemoves);
    ASSERT_NE(callback, 0u);
    seen = {};
    EXPECT_EQ(CallMeasuringStack(callback), 0) << "caller removes: " << callerRemoves;
    EXPECT_EQ(seen.object, &object);
    EXPECT_EQ(seen.words, WordsFrom1000(14));
  }
}

TEST(MethodThunk, RefusesOutOfRangeWordCountsAndAMissingOperation) {
  struct Case {
    const char* name;
    MethodEntry operation;
    int words;
    bool built;
  };
  const MethodEntry any = OperationEntry(std::index_sequence<>());
  const Case cases[] = {
      {"128 words (512 bytes)", any, 128, true},
      {"129 words", any, 129, false},
      {"negative count", any, -1, false},
      {"most negative count", any, INT32_MIN, false},
      {"huge count", any, INT32_MAX, false},
      {"no operation", nullptr, 0, false},
  };
  int object = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(BuildMethodThunk(&object, c.operation, c.words) != 0, c.built) << c.name;
  }
}

TEST(MethodThunk, CallbacksAreDistinctBlocksSharingOneReturnPath) {
  int first = 0, second = 0;
  const MethodEntry operation = OperationEntry(std::index_sequence<>());
  std::uintptr_t a = BuildMethodThunk(&first, operation);
  std::uintptr_t b = BuildMethodThunk(&second, operation);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  ASSERT_NE(ThunkEpilogue, 0u);
  EXPECT_EQ(GetThunkEpilogue(), ThunkEpilogue);

  for (auto [callback, object] : {std::pair{a, &first}, std::pair{b, &second}}) {
    seen = {};
    reinterpret_cast<Word (*)()>(callback)();
    EXPECT_EQ(seen.object, object);
    // The operation returns into the shared path, not into its callback.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(seen.returnAddress), ThunkEpilogue);
  }
}

TEST(MethodThunk, PreservesCalleeSavedRegistersOfTheCaller) {
  int object = 0;
  std::uintptr_t callback =
      BuildMethodThunk(&object, reinterpret_cast<MethodEntry>(&TrashingOperation));
  ASSERT_NE(callback, 0u);
  // No register changed, and the operation's result (7) came through.
  EXPECT_EQ(CallCheckingRegisters(callback), 7u << 8);
}

struct FpControl {
  std::uint16_t x87;
  std::uint32_t mxcsr;
  bool operator==(const FpControl&) const = default;
};

FpControl ReadFpControl() {
  FpControl c{};
  asm volatile("fnstcw %0" : "=m"(c.x87));
  c.mxcsr = _mm_getcsr();
  return c;
}

void WriteFpControl(FpControl c) {
  asm volatile("fldcw %0" : : "m"(c.x87));
  _mm_setcsr(c.mxcsr);
}

FpControl seenControl;

// Looks at the units it was given, then leaves them changed.
void ChangingFpOperation(void**) {
  seenControl = ReadFpControl();
  WriteFpControl({0x0C7F /* round toward zero */, 0x7F80 /* round toward zero, +flush */});
}

TEST(MethodThunk, RunsInInitialFpStateAndRestoresTheCallers) {
  int object = 0;
  std::uintptr_t callback =
      BuildMethodThunk(&object, reinterpret_cast<MethodEntry>(&ChangingFpOperation));
  ASSERT_NE(callback, 0u);

  const FpControl original = ReadFpControl();
  // 53-bit precision, rounding down; MXCSR rounding down with the invalid
  // flag raised.
  const FpControl callers{0x067F, 0x3F81};
  WriteFpControl(callers);
  reinterpret_cast<void (*)()>(callback)();
  const FpControl after = ReadFpControl();
  WriteFpControl(original);

  EXPECT_EQ(after, callers);
  EXPECT_EQ(seenControl, (FpControl{0x037F, 0x1F80}));
}

}  // namespace
