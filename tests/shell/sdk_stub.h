// A stand-in for the search engine's SDK library: it answers the SDK's calls
// from results a test sets, notes every call and tells an observer of it
// while the call runs.
#pragma once
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct SdkStubResult {
  std::u16string fullPath, folder, extension;
  std::int64_t size = 0;
};

struct SdkStubState {
  std::uint32_t sort = 0, max = 0, flags = 0;
  std::u16string search;
  std::vector<SdkStubResult> results;  // result i is results[i % size]
  std::uint32_t found = 0;             // what the next query counts
  std::uint32_t count = 0;             // what the last query counted
  int exitAnswer = 1;                  // what asking the engine to exit gives
  int pageMs = 0;                      // how long the engine takes to give a page of 64 rows
  void (*observer)(const char* call) = nullptr;

  // The calls are made on several threads (the list's rows are read on one
  // of their own).
  void Note(const char* call) {
    std::lock_guard<std::mutex> hold(lock);
    calls.emplace_back(call);
  }
  std::size_t Calls(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock);
    std::size_t n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(lock);
    calls.clear();
  }
  // Whether result `index`'s page is read for the first time since the last query.
  bool FirstReadOfPage(std::uint32_t index) {
    std::lock_guard<std::mutex> hold(lock);
    return pagesRead.insert(index / 64).second;
  }
  void ForgetPagesRead() {
    std::lock_guard<std::mutex> hold(lock);
    pagesRead.clear();
  }

 private:
  std::mutex lock;
  std::vector<std::string> calls;
  std::set<std::uint32_t> pagesRead;
};

extern "C" SdkStubState* SdkStub();
