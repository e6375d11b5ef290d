// Callbacks bound to an object: a plain function address that, when called,
// calls one operation on one object. System interfaces that take a bare
// function address (a timer procedure) reach an object's operation this way.
#pragma once
#include <cstdint>

// The shared return path of every callback block: executable code built on
// the first BuildMethodThunk, never released; 0 until then.
extern std::uintptr_t ThunkEpilogue;

// An operation reached through a callback. It receives the address of a
// variable that holds its object, then the callback's argument words:
//   R operation(Object** self, word1, word2, ...)
using MethodEntry = void (*)();

// Builds a callback bound to `object` and `operation` and returns its address,
// or 0 when refused: no operation, or `argumentWords` outside 0..128.
//
// The callback passes on its first `argumentWords` integer arguments (each one
// register or one stack slot of 8 bytes under x86-64 System V) in their order
// behind the object reference, preserves the callee-saved registers, the x87
// control word and MXCSR, and runs the operation with both units in their
// initial state (x87 0x037F, MXCSR 0x1F80). The operation's result reaches the
// caller unchanged. The code has no unwind information: no exception may
// leave the operation.
//
// `callerRemovesArguments` chooses between callee-removes (stdcall) and
// caller-removes (cdecl) on 32-bit Windows. System V has one convention, in
// which the caller always removes its stack arguments, so here both values
// build the same callback and it removes nothing from its caller's stack.
std::uintptr_t BuildMethodThunk(void* object, MethodEntry operation, int argumentWords = 0,
                                bool callerRemovesArguments = false);

// ThunkEpilogue, built first when it is 0; 0 when no executable memory is had.
std::uintptr_t GetThunkEpilogue();
