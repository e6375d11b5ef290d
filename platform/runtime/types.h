// The program's basic value kinds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// A text: GBK bytes (code page 936), as the program defines its texts.
using Text = std::string;
// A byte buffer: a length-counted block of bytes.
using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const Text& t) { return Bytes(t.begin(), t.end()); }
// A byte buffer read as text ends at its first zero byte.
inline Text ToText(const Bytes& b) {
  std::size_t n = 0;
  while (n < b.size() && b[n] != 0) ++n;
  return Text(reinterpret_cast<const char*>(b.data()), n);
}

}  // namespace rt
