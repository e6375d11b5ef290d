/*
 * Frames socket messages as a 4-byte host-order length followed by the payload, and reads fields
 * back off them. SendMessage builds the whole frame in one buffer and WriteAll pushes it through
 * partial sends. ReceiveMessage waits without limit for the first length byte, then reads the rest
 * against one deadline. Cursor checks the remaining length before each read, and PeerAllowed
 * accepts only this user or root as the peer.
 */
#include "engine/protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine {
namespace {

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. A send of 0
    // bytes counts as failure, so the loop cannot spin.
    ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k, n -= k;
  }
  return true;
}

using Clock = std::chrono::steady_clock;

bool ReadAll(int fd, char* p, size_t n, Clock::time_point deadline, bool limited) {
  while (n > 0) {
    if (limited) {
      // The remaining time is recomputed on each pass, so one deadline covers every partial read.
      // Once it has passed, the read fails even if data is waiting.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !WaitReadable(fd, static_cast<int>(left))) return false;
    }
    ssize_t k = recv(fd, p, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k, n -= k;
  }
  return true;
}

}  // namespace

bool SendMessage(int fd, std::string_view payload) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  return WriteAll(fd, out.data(), out.size());
}

bool WaitReadable(int fd, int timeout_ms) {
  struct pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

bool ReceiveMessage(int fd, uint32_t max, std::string& payload, int rest_ms) {
  uint32_t n;
  char* head = reinterpret_cast<char*>(&n);
  // The first byte has no time limit, so an idle connection can wait. The deadline for the rest
  // starts only after that byte arrives.
  if (!ReadAll(fd, head, 1, {}, false)) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(rest_ms);
  // The length is checked against max before resize, so an oversized header allocates nothing.
  if (!ReadAll(fd, head + 1, 3, deadline, rest_ms >= 0) || n > max) return false;
  payload.resize(n);
  return ReadAll(fd, payload.data(), n, deadline, rest_ms >= 0);
}

bool PeerAllowed(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == geteuid() || cred.uid == 0;
}

void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

bool Cursor::U8(uint8_t& v) {
  // pos_ never exceeds the size, so the subtraction cannot wrap. Comparing it with the wanted
  // count also avoids overflow in pos_ + n.
  if (data_.size() - pos_ < 1) return false;
  v = static_cast<uint8_t>(data_[pos_++]);
  return true;
}

bool Cursor::U32(uint32_t& v) {
  if (data_.size() - pos_ < 4) return false;
  std::memcpy(&v, data_.data() + pos_, 4);
  pos_ += 4;
  return true;
}

bool Cursor::U64(uint64_t& v) {
  if (data_.size() - pos_ < 8) return false;
  std::memcpy(&v, data_.data() + pos_, 8);
  pos_ += 8;
  return true;
}

bool Cursor::Bytes(size_t n, std::string_view& v) {
  if (data_.size() - pos_ < n) return false;
  v = data_.substr(pos_, n);
  pos_ += n;
  return true;
}

}  // namespace engine
