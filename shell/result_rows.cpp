#include "result_rows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine_sdk.h"
#include "platform/runtime/app.h"
#include "search_texts.h"

namespace {

// A block of rows the list asked for.
struct Wanted {
  rt::Unit list;
  unsigned results;
  std::uint32_t block;
  bool operator==(const Wanted& other) const { return results == other.results && block == other.block; }
};

struct RowRequests {
  // Held while a query or a read of its results runs.
  std::mutex engineTurn;
  // Counts the searches; the rows of an older one are not read or set.
  std::atomic<unsigned> shown{0};
  std::mutex lock;
  std::condition_variable came;
  std::vector<Wanted> wanted;     // the newest last: what the list shows now
  std::optional<Wanted> reading;  // taken by the row thread
};

// Never destroyed: the row thread waits on it until the process ends.
RowRequests& R() {
  static RowRequests* requests = new RowRequests;
  return *requests;
}

}  // namespace

rt::Text GetResultFullPath(std::uint32_t index) {
  rt::Bytes buffer(1024);
  std::u16string wide(512, u'\0');
  sdk::Everything_GetResultFullPathNameW(index, wide.data(), 512);
  std::memcpy(buffer.data(), wide.data(), buffer.size());
  return Utf16ToGbk(buffer);
}

ResultRows ReadResultRows(std::uint32_t first, std::uint32_t count) {
  ResultRows rows;
  for (std::uint32_t index = first; index < first + count; ++index) {
    rt::Text fullPath = GetResultFullPath(index);
    // Every result has a path: none means the engine could not give the row.
    if (fullPath.empty()) {
      rows.emplace_back();
      continue;
    }
    std::int64_t size = 0;
    sdk::Everything_GetResultSize(index, &size);
    rows.push_back(ResultCells{FileTitleWithoutExtension(fullPath),
                               WideStringToText(sdk::Everything_GetResultPathW(index)), SizeText(size),
                               WideStringToText(sdk::Everything_GetResultExtensionW(index))});
  }
  return rows;
}

void ShowResultRows(const rt::Unit& list, std::uint32_t first, const ResultRows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    const auto row = static_cast<long long>(first + i + 1);
    for (long long column = 1; column <= 4; ++column)
      list.Call("SetCellText", {row, column, (*rows[i])[column - 1], 1LL});
  }
}

void InEngineTurn(const std::function<void()>& work) {
  std::lock_guard<std::mutex> turn(R().engineTurn);
  work();
}

void ForgetResultRows() {
  RowRequests& r = R();
  std::lock_guard<std::mutex> lock(r.lock);
  ++r.shown;
  r.wanted.clear();
}

void AskResultRow(const rt::Unit& list, std::uint32_t index) {
  RowRequests& r = R();
  const Wanted block{list, r.shown, index / kResultRowsAtOnce};
  std::lock_guard<std::mutex> lock(r.lock);
  if (r.reading == block || std::find(r.wanted.begin(), r.wanted.end(), block) != r.wanted.end()) return;
  r.wanted.push_back(block);
  r.came.notify_one();
}

void ResultRowThread() {
  RowRequests& r = R();
  for (;;) {
    std::unique_lock<std::mutex> lock(r.lock);
    r.reading.reset();
    r.came.wait(lock, [&] { return !r.wanted.empty(); });
    const Wanted block = r.wanted.back();
    r.wanted.pop_back();
    r.reading = block;
    lock.unlock();

    const std::uint32_t first = block.block * kResultRowsAtOnce;
    ResultRows rows;
    InEngineTurn([&] {
      const std::uint32_t count = sdk::Everything_GetNumResults();
      if (block.results == r.shown && first < count)
        rows = ReadResultRows(first, std::min(kResultRowsAtOnce, count - first));
    });
    if (rows.empty()) continue;
    rt::RunOnMainThread([&] {
      if (block.results == r.shown) ShowResultRows(block.list, first, rows);
    });
  }
}

rt::Text ShownResultFullPath(std::uint32_t index) {
  RowRequests& r = R();
  const unsigned shown = r.shown;
  rt::Text path;
  rt::RunWhileProcessing([&] {
    InEngineTurn([&] {
      if (shown == r.shown) path = GetResultFullPath(index);
    });
  });
  return path;
}
