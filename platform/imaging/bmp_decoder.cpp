// Uncompressed and bit-field BMP files with a Windows or OS/2 header, 1 to 32
// bits per pixel. Run-length compressed files are not taken.
#include <cstring>

#include "raster.h"

namespace img {
namespace {

constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

std::uint32_t Read16(const rt::Bytes& d, std::size_t at) { return d[at] | d[at + 1] << 8; }
std::uint32_t Read32(const rt::Bytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, bits = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
  }
  std::uint8_t Of(std::uint32_t pixel, std::uint8_t absent) const {
    if (!bits) return absent;
    const std::uint32_t v = (pixel & mask) >> shift;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) * 255 / max);
  }
};

}  // namespace

bool DecodeBmp(const rt::Bytes& d, Raster& out) {
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const std::uint32_t dataOffset = Read32(d, 10);
  const std::uint32_t headerSize = Read32(d, 14);
  if (headerSize < 12 || 14 + static_cast<std::size_t>(headerSize) > d.size()) return false;
  long long width, height;
  std::uint32_t bpp, compression = kRgb, colours = 0;
  if (headerSize == 12) {  // OS/2 core header: 16-bit sizes, 3-byte palette entries
    width = Read16(d, 18);
    height = static_cast<std::int16_t>(Read16(d, 20));
    bpp = Read16(d, 24);
  } else {
    if (headerSize < 40) return false;
    width = static_cast<std::int32_t>(Read32(d, 18));
    height = static_cast<std::int32_t>(Read32(d, 22));
    bpp = Read16(d, 28);
    compression = Read32(d, 30);
    colours = Read32(d, 46);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (compression != kRgb && bpp != 16 && bpp != 32) return false;

  // Bit-field masks follow a 40-byte header, or lie inside a longer one.
  std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression != kRgb) {
    const std::size_t count = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
    if (14 + 40 + count * 4 > d.size()) return false;
    for (std::size_t i = 0; i < count; ++i) masks[i] = Read32(d, 54 + i * 4);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  std::vector<RgbQuad> palette;
  if (bpp <= 8) {
    const std::size_t entry = headerSize == 12 ? 3 : 4;
    std::size_t at = 14 + headerSize;
    if (headerSize == 40 && compression != kRgb) at += 12;
    const std::size_t count = colours && colours < (1u << bpp) ? colours : (1u << bpp);
    for (std::size_t i = 0; i < count && at + 3 <= d.size(); ++i, at += entry)
      palette.push_back({d[at], d[at + 1], d[at + 2], 255});
    if (palette.empty()) return false;
  }

  const long long stride = (width * bpp + 31) / 32 * 4;
  if (dataOffset > d.size() || height > static_cast<long long>(d.size() - dataOffset) / (stride ? stride : 1))
    return false;
  if (!out.Allocate(width, height)) return false;
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = &d[dataOffset + static_cast<std::size_t>(topDown ? row : out.height - 1 - row) * stride];
    for (int x = 0; x < out.width; ++x) {
      RgbQuad& pixel = out.At(x, row);
      if (bpp <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bpp;
        const unsigned index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        pixel = index < palette.size() ? palette[index] : palette[0];
      } else if (bpp == 24) {
        pixel = {line[x * 3], line[x * 3 + 1], line[x * 3 + 2], 255};
      } else {
        std::uint32_t v = 0;
        std::memcpy(&v, line + static_cast<std::size_t>(x) * (bpp / 8), bpp / 8);
        pixel = {blue.Of(v, 0), green.Of(v, 0), red.Of(v, 0), alpha.Of(v, 255)};
      }
    }
  }
  return true;
}

}  // namespace img
