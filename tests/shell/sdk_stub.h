// A stand-in for the search engine's SDK library: it answers the SDK's calls
// from results a test sets, notes every call and tells an observer of it
// while the call runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SdkStubResult {
  std::u16string fullPath, folder, extension;
  std::int64_t size = 0;
};

struct SdkStubState {
  std::vector<std::string> calls;
  std::uint32_t sort = 0, max = 0, flags = 0;
  std::u16string search;
  std::vector<SdkStubResult> results;  // result i is results[i % size]
  std::uint32_t found = 0;             // what the next query counts
  std::uint32_t count = 0;             // what the last query counted
  int exitAnswer = 1;                  // what asking the engine to exit gives
  void (*observer)(const char* call) = nullptr;

  std::size_t Calls(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
};

extern "C" SdkStubState* SdkStub();
