// Icons: of the pictures an icon file holds, the last one, as the drawing
// library shows it; a bitmap with its mask, or a PNG file image.
#include <algorithm>

#include "raster.h"

namespace img {
namespace {

constexpr std::size_t kDirectory = 6, kEntry = 16;

// Where the last picture lies: its bytes, clipped to the file.
bool LastPicture(ByteSpan d, std::size_t& at, std::size_t& size) {
  if (d.size() < kDirectory || Le16(d, 0) != 0 || Le16(d, 2) != 1) return false;
  const std::size_t count = Le16(d, 4);
  const std::size_t entry = kDirectory + (count - 1) * kEntry;
  if (count == 0 || !Holds(d, entry, kEntry)) return false;
  size = Le32(d, entry + 8);
  at = Le32(d, entry + 12);
  if (at >= d.size()) return false;
  size = std::min(size, d.size() - at);
  return true;
}

bool IsPng(ByteSpan picture) { return DetectFormat(picture) == kPng; }

}  // namespace

bool ClaimIco(ByteSpan d, Claim& claim) {
  std::size_t at = 0, size = 0;
  if (!LastPicture(d, at, size)) return false;
  const ByteSpan picture = d.subspan(at, size);
  return IsPng(picture) ? ClaimPng(picture, claim) : ClaimIconDib(d, at, claim);
}

bool DecodeIco(const rt::Bytes& d, Raster& out) {
  std::size_t at = 0, size = 0;
  if (!LastPicture(d, at, size)) return false;
  const ByteSpan picture = ByteSpan(d).subspan(at, size);
  return IsPng(picture) ? DecodePng(picture, out) : DecodeIconDib(d, at, out);
}

}  // namespace img
