// Integers as the formats store them. Callers check the bounds first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace img {

using ByteSpan = std::span<const std::uint8_t>;

// Compares n with the bytes left after at rather than adding at + n, so no sum can wrap.
inline bool Holds(ByteSpan d, std::size_t at, std::size_t n) { return at <= d.size() && n <= d.size() - at; }

inline std::uint32_t Le16(ByteSpan d, std::size_t at) { return d[at] | d[at + 1] << 8; }
inline std::uint32_t Le32(ByteSpan d, std::size_t at) {
  // The top byte is widened first: promoted to int, a byte of 0x80 or more shifted by 24 would not
  // fit.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
inline std::uint32_t Be16(ByteSpan d, std::size_t at) { return d[at] << 8 | d[at + 1]; }
inline std::uint32_t Be32(ByteSpan d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

}  // namespace img
