#include "sdk_stub.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Never destroyed: the program's row thread may still call when the test ends.
SdkStubState& state = *new SdkStubState;

void Note(const char* call) {
  state.Note(call);
  if (state.observer) state.observer(call);
}

const SdkStubResult* Result(std::uint32_t index) {
  if (index >= state.count || state.results.empty()) return nullptr;
  if (state.pageMs > 0 && state.FirstReadOfPage(index))
    std::this_thread::sleep_for(std::chrono::milliseconds(state.pageMs));
  return &state.results[index % state.results.size()];
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) SdkStubState* SdkStub() { return &state; }

__attribute__((visibility("default"))) void Everything_SetSort(std::uint32_t sort) {
  state.sort = sort;
  Note("SetSort");
}
__attribute__((visibility("default"))) void Everything_SetMax(std::uint32_t max) {
  state.max = max;
  Note("SetMax");
}
__attribute__((visibility("default"))) void Everything_SetSearchW(const char16_t* search) {
  state.search = search ? search : u"";
  Note("SetSearchW");
}
__attribute__((visibility("default"))) void Everything_SetRequestFlags(std::uint32_t flags) {
  state.flags = flags;
  Note("SetRequestFlags");
}
__attribute__((visibility("default"))) int Everything_QueryW(int) {
  Note("QueryW");
  state.ForgetPagesRead();
  state.count = state.found;
  return 1;
}
__attribute__((visibility("default"))) std::uint32_t Everything_GetNumResults() {
  Note("GetNumResults");
  return state.count;
}
__attribute__((visibility("default"))) std::uint32_t Everything_GetResultFullPathNameW(std::uint32_t index,
                                                                                       char16_t* buffer,
                                                                                       std::uint32_t size) {
  Note("GetResultFullPathNameW");
  const SdkStubResult* r = Result(index);
  std::u16string path = r ? r->fullPath : u"";
  if (!buffer || size == 0) return static_cast<std::uint32_t>(path.size());
  std::size_t n = std::min<std::size_t>(path.size(), size - 1);
  path.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<std::uint32_t>(n);
}
__attribute__((visibility("default"))) int Everything_GetResultSize(std::uint32_t index, std::int64_t* size) {
  Note("GetResultSize");
  const SdkStubResult* r = Result(index);
  if (!r) return 0;
  *size = r->size;
  return 1;
}
__attribute__((visibility("default"))) const char16_t* Everything_GetResultPathW(std::uint32_t index) {
  Note("GetResultPathW");
  const SdkStubResult* r = Result(index);
  return r ? r->folder.c_str() : nullptr;
}
__attribute__((visibility("default"))) const char16_t* Everything_GetResultExtensionW(std::uint32_t index) {
  Note("GetResultExtensionW");
  const SdkStubResult* r = Result(index);
  return r ? r->extension.c_str() : nullptr;
}
__attribute__((visibility("default"))) int Everything_RebuildDB() {
  Note("RebuildDB");
  return 1;
}
__attribute__((visibility("default"))) int Everything_SaveDB() {
  Note("SaveDB");
  return 1;
}
__attribute__((visibility("default"))) int Everything_Exit() {
  Note("Exit");
  return state.exitAnswer;
}

}  // extern "C"
