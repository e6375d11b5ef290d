// Icons: of the pictures an icon file holds, the last one, as the drawing
// library shows it; a bitmap with its mask, or a PNG file image.
#include <algorithm>

#include "raster.h"

namespace img {
namespace {

constexpr std::size_t kDirectory = 6, kEntry = 16;

// How many pictures the directory lists; 0 when it cannot be read whole.
std::size_t Entries(ByteSpan d) {
  if (d.size() < kDirectory || Le16(d, 0) != 0 || Le16(d, 2) != 1) return 0;
  const std::size_t count = Le16(d, 4);
  return Holds(d, kDirectory, count * kEntry) ? count : 0;
}

// Where picture `index` lies: its bytes, clipped to the file.
bool Picture(ByteSpan d, std::size_t index, std::size_t& at, std::size_t& size) {
  const std::size_t entry = kDirectory + index * kEntry;
  size = Le32(d, entry + 8);
  at = Le32(d, entry + 12);
  if (at >= d.size()) return false;
  size = std::min(size, d.size() - at);
  return true;
}

bool IsPng(ByteSpan picture) { return DetectFormat(picture) == kPng; }

}  // namespace

// Every picture the directory lists, as a reader that picks another (the
// largest, say) would hold it.
bool ClaimIco(ByteSpan d, Claim& claim) {
  const std::size_t count = Entries(d);
  if (count == 0) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = 0, size = 0;
    if (!Picture(d, i, at, size)) return false;
    const ByteSpan picture = d.subspan(at, size);
    if (!(IsPng(picture) ? ClaimPng(picture, claim) : ClaimIconDib(d, at, claim))) return false;
  }
  return true;
}

bool DecodeIco(const rt::Bytes& d, Raster& out) {
  const std::size_t count = Entries(d);
  std::size_t at = 0, size = 0;
  if (count == 0 || !Picture(d, count - 1, at, size)) return false;
  const ByteSpan picture = ByteSpan(d).subspan(at, size);
  return IsPng(picture) ? DecodePng(picture, out) : DecodeIconDib(d, at, out);
}

}  // namespace img
