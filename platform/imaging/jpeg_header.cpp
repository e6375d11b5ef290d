// A JPEG's frame header and scans, found by walking its markers as the
// decoder does: segments by their lengths, scan data up to the next marker.
#include <algorithm>

#include "raster.h"

namespace img {
namespace {

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDht = 0xC4, kJpg = 0xC8, kDac = 0xCC;

bool IsFrameHeader(int m) { return m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac; }
bool IsArithmetic(int m) { return m >= 0xC9; }
bool StandsAlone(int m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

// Past the entropy-coded data that starts at `at`: stuffed zeros and restart
// markers belong to it.
std::size_t SkipScanData(ByteSpan d, std::size_t at) {
  for (; at + 1 < d.size(); ++at) {
    if (d[at] != 0xFF) continue;
    const int next = d[at + 1];
    if (next != 0 && !(next >= 0xD0 && next <= 0xD7)) return at;
  }
  return d.size();
}

// Every block of the first scan codes at least one bit with Huffman tables,
// and a picture has at least as many blocks as minimum coded units.
bool ReadFrame(ByteSpan d, std::size_t at, std::size_t length, bool arithmetic, Claim& claim) {
  if (length < 6) return false;
  const long long height = Be16(d, at + 1), width = Be16(d, at + 3);
  const std::size_t components = d[at + 5];
  if (components == 0 || length < 6 + components * 3) return false;
  int maxH = 1, maxV = 1;
  for (std::size_t i = 0; i < components; ++i) {
    const int sampling = d[at + 6 + i * 3 + 1];
    maxH = std::max(maxH, sampling >> 4);
    maxV = std::max(maxV, sampling & 15);
  }
  if (!claim.AddFrame(width, height)) return false;  // a height of 0 (set by a later marker) is refused too
  const long long units = (width + 8 * maxH - 1) / (8 * maxH) * ((height + 8 * maxV - 1) / (8 * maxV));
  if (!arithmetic) claim.NeedBytes(units / 8);
  return true;
}

}  // namespace

bool ClaimJpeg(ByteSpan d, Claim& claim) {
  if (d.size() < 2 || d[0] != 0xFF || d[1] != kSoi) return false;
  bool framed = false;
  int scans = 0;
  std::size_t at = 2;
  for (;;) {
    // Bytes before a marker are skipped, as the decoder skips them.
    while (at < d.size() && d[at] != 0xFF) ++at;
    while (at < d.size() && d[at] == 0xFF) ++at;
    if (at >= d.size()) break;
    const int marker = d[at++];
    if (marker == kEoi) break;
    if (StandsAlone(marker)) continue;
    if (!Holds(d, at, 2)) break;
    const std::size_t length = Be16(d, at);
    if (length < 2) return false;
    const std::size_t body = at + 2, size = std::min(length - 2, d.size() - body);
    if (IsFrameHeader(marker) && !framed) {
      if (!ReadFrame(d, body, size, IsArithmetic(marker), claim)) return false;
      framed = true;
    }
    at += length;
    if (marker == kSos) {
      if (!framed || ++scans > kMaxScans) return false;
      at = SkipScanData(d, std::min(at, d.size()));
    }
  }
  return framed;
}

}  // namespace img
