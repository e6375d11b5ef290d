#pragma once
// The engine's socket protocol. Every message is a 32-bit length and that
// many bytes; a request's first byte is its operation. Numbers are in host
// order (both ends run on the same machine).
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum Op : uint8_t {
  kOpQuery = 1,    // u32 sort, u32 max, UTF-8 search text -> u32 result count
  kOpRows = 2,     // u32 first, u32 count -> per row: u64 size, u8 folder, u32 + folder path, u32 + name
  kOpSave = 3,     // -> empty messages while at work (kAliveMs apart), then u8 ok
  kOpRebuild = 4,  // -> as kOpSave
  kOpExit = 5,     // -> u8 ok, then the engine ends
  kOpLoaded = 6,   // -> u8 index ready
};

constexpr uint32_t kMaxRequest = 64 * 1024;
constexpr int kAliveMs = 2000;
constexpr uint32_t kMaxRows = 256;
constexpr uint32_t kMaxReply = 16 * 1024 * 1024;

bool SendMessage(int fd, std::string_view payload);
// A message of at most max bytes; once its first byte is there, the rest
// must come within rest_ms (-1: no limit).
bool ReceiveMessage(int fd, uint32_t max, std::string& payload, int rest_ms = -1);
// Waits until fd has something to read (or has ended); false on a time-out.
bool WaitReadable(int fd, int timeout_ms);

// True when the peer of a connected Unix socket is this user or root.
bool PeerAllowed(int fd);

void PutU32(std::string& out, uint32_t v);
void PutU64(std::string& out, uint64_t v);

// Reads fields off a received message; every read checks the bounds.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}
  bool U8(uint8_t& v);
  bool U32(uint32_t& v);
  bool U64(uint64_t& v);
  bool Bytes(size_t n, std::string_view& v);
  std::string_view Rest() const { return data_.substr(pos_); }
  bool Done() const { return pos_ == data_.size(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace engine
