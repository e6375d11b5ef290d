// The SDK library: keeps the query settings and the last results, and asks
// the engine over its socket, fetching result rows a page at a time.
#include "engine/sdk.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/paths.h"
#include "engine/protocol.h"
#include "engine/utf.h"

namespace {

constexpr uint32_t kPage = 64;
// How long a connection may take: an engine that is just starting makes its
// socket within this, and one whose queue stays full (stopped, hung) is not
// waited for longer.
constexpr auto kConnectPatience = std::chrono::seconds(2);
constexpr auto kExitConnectPatience = std::chrono::seconds(1);

// How long a reply may take. A healthy engine answers a query or a page of
// rows over a million entries in milliseconds, saves in well under a minute
// and rebuilds as fast as the disks can be walked; a late reply (an engine
// stopped or hung) is a failed call.
constexpr int kReplyMs = 10000;
constexpr int kSaveMs = 60000;
constexpr int kRebuildMs = 300000;
// While it saves or rebuilds the engine says it is still at work every few
// seconds; this long without a word, it is not.
constexpr int kSilenceMs = 10000;
// Nothing is done before the engine answers "exit": it is ended anyway.
constexpr int kExitMs = 2000;

struct Row {
  std::u16string full_path;
  std::u16string folder;
  std::u16string extension;
  int64_t size = 0;
};

struct State {
  std::mutex mutex;
  std::string search;
  uint32_t sort = EVERYTHING_SORT_NAME_ASCENDING;
  uint32_t max = 0xFFFFFFFFu;
  uint32_t flags = EVERYTHING_REQUEST_FILE_NAME | EVERYTHING_REQUEST_PATH;
  uint32_t count = 0;
  std::unordered_map<uint32_t, std::vector<Row>> pages;
  // The engine keeps a query's results with the connection it was asked on;
  // once that connection has ended, none of their rows can be fetched.
  bool ended = true;
  int fd = -1;
};

State& S() {
  static State* state = new State;  // lives as long as the process that loaded us
  return *state;
}

// A connection whose sends give up with the replies' deadline. Within
// `patience` it tries again while the engine's queue is full and, when
// `starting`, while its socket is not there yet; never longer.
int Connect(std::chrono::milliseconds patience, bool starting) {
  auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // Found again on every try: a starting engine may make its folder only now.
    std::string path = engine::SocketPath(false);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    int error = ENOENT;
    if (!path.empty()) {
      // Without blocking: a full queue answers EAGAIN at once instead of
      // holding the caller until the engine takes the connection.
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return -1;
      if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0) {
        if (engine::PeerAllowed(fd) && fcntl(fd, F_SETFL, 0) == 0) {  // an engine of this user (or root) only
          struct timeval limit = {kReplyMs / 1000, 0};
          setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
          return fd;
        }
        close(fd);
        return -1;
      }
      error = errno;
      close(fd);
    }
    bool again = error == EAGAIN || (starting && (error == ENOENT || error == ECONNREFUSED));
    if (!again || std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Disconnect(State& s) {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
  s.ended = true;
}

enum class Outcome { kAnswered, kBroken, kLate };

// One request and its reply within ms. With silence_ms, empty messages
// before the reply say that the engine is still at work, and the wait ends
// early once none has come for that long.
Outcome Exchange(int fd, std::string_view request, std::string& reply, int ms, int silence_ms = 0) {
  using std::chrono::steady_clock;
  auto until = steady_clock::now() + std::chrono::milliseconds(ms);
  if (!engine::SendMessage(fd, request)) return errno == EAGAIN ? Outcome::kLate : Outcome::kBroken;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady_clock::now()).count();
    int wait = static_cast<int>(std::max<int64_t>(0, silence_ms > 0 ? std::min<int64_t>(left, silence_ms) : left));
    if (left <= 0 || !engine::WaitReadable(fd, wait)) return Outcome::kLate;
    if (!engine::ReceiveMessage(fd, engine::kMaxReply, reply, static_cast<int>(std::max<int64_t>(0, left))))
      return Outcome::kBroken;
    if (silence_ms == 0 || !reply.empty()) return Outcome::kAnswered;
  }
}

// One request that does not depend on the last query, and its reply; a
// broken connection is opened again once. A failed exchange ends the
// connection (a late answer would come out of turn), and the results of the
// last query with it.
bool Ask(State& s, std::string_view request, std::string& reply, int ms = kReplyMs, int silence_ms = 0) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (s.fd < 0) s.fd = Connect(kConnectPatience, true);
    if (s.fd < 0) return false;
    Outcome outcome = Exchange(s.fd, request, reply, ms, silence_ms);
    if (outcome == Outcome::kAnswered) return true;
    Disconnect(s);
    if (outcome == Outcome::kLate) return false;
  }
  return false;
}

bool AskFlag(engine::Op op, int ms, int silence_ms = 0) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string reply;
  return Ask(s, std::string(1, static_cast<char>(op)), reply, ms, silence_ms) && reply.size() == 1 &&
         reply[0] == 1;
}

// Runs the query set in s; the results are kept by the engine per connection.
bool RunQuery(State& s, uint32_t& count) {
  std::string request(1, static_cast<char>(engine::kOpQuery)), reply;
  engine::PutU32(request, s.sort);
  engine::PutU32(request, s.max);
  request += s.search;
  if (request.size() > engine::kMaxRequest || !Ask(s, request, reply)) return false;
  engine::Cursor in(reply);
  if (in.U32(count) && in.Done()) return true;
  Disconnect(s);  // an answer out of step with the request
  return false;
}

bool ParseRows(std::string_view reply, std::vector<Row>& rows) {
  engine::Cursor in(reply);
  while (!in.Done()) {
    uint64_t size;
    uint8_t folder;
    uint32_t folder_len, name_len;
    std::string_view folder_path, name;
    if (!in.U64(size) || !in.U8(folder) || !in.U32(folder_len) || !in.Bytes(folder_len, folder_path) ||
        !in.U32(name_len) || !in.Bytes(name_len, name))
      return false;
    Row row;
    row.size = static_cast<int64_t>(size);
    row.folder = engine::Utf8ToUtf16(folder_path);
    std::string full(folder_path);
    if (!full.empty() && full.back() != '/') full += '/';
    full += name;
    row.full_path = engine::Utf8ToUtf16(full);
    size_t dot = name.rfind('.');
    if (!folder && dot != std::string_view::npos) row.extension = engine::Utf8ToUtf16(name.substr(dot + 1));
    rows.push_back(std::move(row));
  }
  return true;
}

// A result's row, its page fetched on the results' own connection when not
// here yet. A fetch that fails (the engine died, stopped answering or sent
// no rows) ends that connection: every later call, on any thread, finds the
// results ended and comes back at once, without connecting or asking again.
const Row* GetRow(State& s, uint32_t index) {
  if (index >= s.count) return nullptr;
  uint32_t page = index / kPage;
  auto it = s.pages.find(page);
  if (it == s.pages.end()) {
    if (s.ended) return nullptr;
    uint32_t first = page * kPage;
    std::string request(1, static_cast<char>(engine::kOpRows)), reply;
    engine::PutU32(request, first);
    engine::PutU32(request, std::min(kPage, s.count - first));
    std::vector<Row> rows;
    if (Exchange(s.fd, request, reply, kReplyMs) != Outcome::kAnswered || !ParseRows(reply, rows)) {
      Disconnect(s);
      return nullptr;
    }
    it = s.pages.emplace(page, std::move(rows)).first;
  }
  uint32_t k = index % kPage;
  return k < it->second.size() ? &it->second[k] : nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Everything_SetSearchW(const char16_t* search) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::u16string_view text = search ? std::u16string_view(search) : std::u16string_view();
  s.search = engine::Utf16ToUtf8(text);
}

__attribute__((visibility("default"))) void Everything_SetSort(uint32_t sort) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sort = sort;
}

__attribute__((visibility("default"))) void Everything_SetMax(uint32_t max) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.max = max;
}

__attribute__((visibility("default"))) void Everything_SetRequestFlags(uint32_t flags) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.flags = flags;
}

__attribute__((visibility("default"))) int Everything_QueryW(int) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.pages.clear();
  s.count = 0;
  uint32_t count;
  if (!RunQuery(s, count)) return 0;
  s.count = count;
  s.ended = false;
  return 1;
}

__attribute__((visibility("default"))) uint32_t Everything_GetNumResults(void) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.count;
}

__attribute__((visibility("default"))) uint32_t Everything_GetResultFullPathNameW(uint32_t index, char16_t* buffer,
                                                                                   uint32_t size) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Row* row = (s.flags & EVERYTHING_REQUEST_FILE_NAME) && (s.flags & EVERYTHING_REQUEST_PATH)
                       ? GetRow(s, index) : nullptr;
  std::u16string_view path = row ? std::u16string_view(row->full_path) : std::u16string_view();
  if (!buffer) return static_cast<uint32_t>(path.size());
  if (size == 0) return 0;
  size_t n = std::min<size_t>(path.size(), size - 1);
  path.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<uint32_t>(n);
}

__attribute__((visibility("default"))) int Everything_GetResultSize(uint32_t index, int64_t* size) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Row* row = (s.flags & EVERYTHING_REQUEST_SIZE) ? GetRow(s, index) : nullptr;
  if (!row || !size) return 0;
  *size = row->size;
  return 1;
}

__attribute__((visibility("default"))) const char16_t* Everything_GetResultPathW(uint32_t index) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Row* row = (s.flags & EVERYTHING_REQUEST_PATH) ? GetRow(s, index) : nullptr;
  return row ? row->folder.c_str() : nullptr;
}

__attribute__((visibility("default"))) const char16_t* Everything_GetResultExtensionW(uint32_t index) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Row* row = (s.flags & EVERYTHING_REQUEST_EXTENSION) ? GetRow(s, index) : nullptr;
  return row ? row->extension.c_str() : nullptr;
}

__attribute__((visibility("default"))) int Everything_SaveDB(void) {
  return AskFlag(engine::kOpSave, kSaveMs, kSilenceMs);
}

__attribute__((visibility("default"))) int Everything_RebuildDB(void) {
  return AskFlag(engine::kOpRebuild, kRebuildMs, kSilenceMs);
}

__attribute__((visibility("default"))) int Everything_IsDBLoaded(void) {
  return AskFlag(engine::kOpLoaded, kReplyMs);
}

// On a connection of its own, without waiting for an engine to come up or for
// a call of another thread to end: whoever ends the engine does not wait long.
__attribute__((visibility("default"))) int Everything_Exit(void) {
  int fd = Connect(kExitConnectPatience, false);
  if (fd < 0) return 0;
  std::string reply;
  bool ok = Exchange(fd, std::string(1, static_cast<char>(engine::kOpExit)), reply, kExitMs) == Outcome::kAnswered &&
            reply.size() == 1 && reply[0] == 1;
  close(fd);
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
  if (lock.owns_lock()) Disconnect(s);
  return ok;
}

}  // extern "C"
