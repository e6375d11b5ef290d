// Device-independent bitmaps, in BMP files and in icons: a Windows or OS/2
// header, 1 to 32 bits per pixel, uncompressed, bit fields or run-length
// coded (8 and 4 bits).
#include <cstring>

#include "raster.h"

namespace img {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr std::size_t kFileHeader = 14;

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

// What a bitmap's info header says of its layout.
struct Dib {
  long long width = 0, height = 0;
  bool topDown = false, icon = false;
  std::uint32_t bpp = 0, compression = kRgb;
  std::uint32_t masks[4] = {};
  std::size_t paletteAt = 0, paletteEntry = 4, paletteCount = 0;
  std::size_t pixelsAt = 0;  // right after the palette, unless a file header says otherwise

  long long Stride() const { return (width * bpp + 31) / 32 * 4; }
  bool RunLength() const { return compression == kRle8 || compression == kRle4; }
};

// An icon's header counts the rows of its colour bitmap and of its mask.
bool ReadDib(ByteSpan d, std::size_t at, bool icon, Dib& dib) {
  if (!Holds(d, at, 4)) return false;
  const std::uint32_t headerSize = Le32(d, at);
  if ((headerSize != 12 && headerSize < 40) || !Holds(d, at, headerSize)) return false;
  std::uint32_t colours = 0;
  if (headerSize == 12) {  // OS/2 core header: 16-bit sizes, 3-byte palette entries
    dib.width = Le16(d, at + 4);
    dib.height = static_cast<std::int16_t>(Le16(d, at + 6));
    dib.bpp = Le16(d, at + 10);
    dib.paletteEntry = 3;
  } else {
    dib.width = static_cast<std::int32_t>(Le32(d, at + 4));
    dib.height = static_cast<std::int32_t>(Le32(d, at + 8));
    dib.bpp = Le16(d, at + 14);
    dib.compression = Le32(d, at + 16);
    colours = Le32(d, at + 32);
  }
  if (dib.width <= 0) return false;
  dib.icon = icon;
  dib.topDown = dib.height < 0;
  if (dib.topDown) dib.height = -dib.height;
  if (icon) dib.height /= 2;
  const std::uint32_t bpp = dib.bpp, compression = dib.compression;
  switch (compression) {
    case kRgb:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
      break;
    case kRle8:
    case kRle4:
      if (bpp != (compression == kRle8 ? 8u : 4u) || dib.topDown) return false;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bpp != 16 && bpp != 32) return false;
      break;
    default:
      return false;
  }

  // Bit-field masks follow a 40-byte header, or lie inside a longer one.
  std::uint32_t* masks = dib.masks;
  masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (bpp == 32 && icon) masks[3] = 0xFF000000;
  std::size_t after = at + headerSize;
  if (compression == kBitFields || compression == kAlphaBitFields) {
    const std::size_t count = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
    if (!Holds(d, at + 40, count * 4)) return false;
    for (std::size_t i = 0; i < count; ++i) masks[i] = Le32(d, at + 40 + i * 4);
    if (headerSize == 40) after += count * 4;
  }
  dib.paletteAt = after;
  if (bpp <= 8) dib.paletteCount = colours && colours < (1u << bpp) ? colours : (1u << bpp);
  dib.pixelsAt = after + dib.paletteCount * dib.paletteEntry;
  return true;
}

// The bytes the bitmap needs are counted from `start`, where it begins, so
// that the bitmaps of one icon file add up to no more than the file.
bool ClaimLayout(const Dib& dib, std::size_t start, Claim& claim) {
  if (!claim.AddFrame(dib.width, dib.height)) return false;
  // Coded runs can stop short of the last row; plain rows are all there.
  const long long header = static_cast<long long>(dib.pixelsAt) - static_cast<long long>(start);
  claim.NeedBytes(dib.RunLength() ? header + 2 : header + dib.height * dib.Stride());
  return true;
}

std::vector<RgbQuad> Palette(ByteSpan d, const Dib& dib) {
  std::vector<RgbQuad> palette;
  std::size_t at = dib.paletteAt;
  for (std::size_t i = 0; i < dib.paletteCount && Holds(d, at, 3); ++i, at += dib.paletteEntry)
    palette.push_back({d[at], d[at + 1], d[at + 2], 255});
  return palette;
}

void DecodeRows(ByteSpan d, const Dib& dib, const std::vector<RgbQuad>& palette, Raster& out) {
  const Channel red(dib.masks[0]), green(dib.masks[1]), blue(dib.masks[2]), alpha(dib.masks[3]);
  const std::size_t stride = static_cast<std::size_t>(dib.Stride());
  for (int row = 0; row < out.height; ++row) {
    const std::size_t stored = static_cast<std::size_t>(dib.topDown ? row : out.height - 1 - row);
    const std::uint8_t* line = &d[dib.pixelsAt + stored * stride];
    for (int x = 0; x < out.width; ++x) {
      RgbQuad& pixel = out.At(x, row);
      if (dib.bpp <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * dib.bpp;
        const unsigned index = (line[bit / 8] >> (8 - dib.bpp - bit % 8)) & ((1u << dib.bpp) - 1);
        pixel = index < palette.size() ? palette[index] : palette[0];
      } else if (dib.bpp == 24) {
        pixel = {line[x * 3], line[x * 3 + 1], line[x * 3 + 2], 255};
      } else {
        std::uint32_t v = 0;
        std::memcpy(&v, line + static_cast<std::size_t>(x) * (dib.bpp / 8), dib.bpp / 8);
        pixel = {blue.Of(v, 0), green.Of(v, 0), red.Of(v, 0), alpha.Of(v, 255)};
      }
    }
  }
}

// Pairs of a count and a colour index (for 4 bits, two alternating indices),
// bottom row first; a zero count escapes: 0 ends the line, 1 the picture, 2
// jumps right and up, more is a run of literal indices padded to a word.
// Pixels no code reaches stay transparent black.
void DecodeRunLength(ByteSpan d, const Dib& dib, const std::vector<RgbQuad>& palette, Raster& out) {
  const bool nibbles = dib.compression == kRle4;
  long long x = 0, row = 0;
  auto put = [&](unsigned index) {
    if (x < out.width && row < out.height) {
      out.At(static_cast<int>(x), static_cast<int>(out.height - 1 - row)) =
          index < palette.size() ? palette[index] : palette[0];
    }
    ++x;
  };
  auto nibble = [](unsigned byte, unsigned i) { return i % 2 == 0 ? byte >> 4 : byte & 15; };
  std::size_t at = dib.pixelsAt;
  while (Holds(d, at, 2) && row < out.height) {
    const unsigned count = d[at], value = d[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) put(nibbles ? nibble(value, i) : value);
    } else if (value == 0) {
      x = 0, ++row;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (!Holds(d, at, 2)) break;
      x += d[at], row += d[at + 1];
      at += 2;
    } else {
      const std::size_t bytes = nibbles ? (value + 1) / 2 : value;
      if (!Holds(d, at, bytes)) break;
      for (unsigned i = 0; i < value; ++i) put(nibbles ? nibble(d[at + i / 2], i) : d[at + i]);
      at += (bytes + 1) & ~std::size_t{1};
    }
  }
}

// An icon's mask: one bit a pixel, set where the picture is transparent.
void ApplyMask(ByteSpan d, const Dib& dib, Raster& out) {
  const std::size_t maskAt = dib.pixelsAt + static_cast<std::size_t>(dib.height * dib.Stride());
  const std::size_t stride = static_cast<std::size_t>((dib.width + 31) / 32 * 4);
  if (!Holds(d, maskAt, stride * out.height)) return;
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = &d[maskAt + static_cast<std::size_t>(out.height - 1 - row) * stride];
    for (int x = 0; x < out.width; ++x)
      if (line[x / 8] >> (7 - x % 8) & 1) out.At(x, row).reserved = 0;
  }
}

bool DecodeLayout(ByteSpan d, const Dib& dib, Raster& out) {
  if (dib.width <= 0 || dib.height <= 0) return false;
  const std::vector<RgbQuad> palette = Palette(d, dib);
  if (dib.bpp <= 8 && palette.empty()) return false;
  if (dib.RunLength()) {
    if (dib.pixelsAt > d.size() || !out.Allocate(dib.width, dib.height)) return false;
    DecodeRunLength(d, dib, palette, out);
    return true;
  }
  const long long stride = dib.Stride();
  if (dib.pixelsAt > d.size() || dib.height > static_cast<long long>(d.size() - dib.pixelsAt) / stride) return false;
  if (!out.Allocate(dib.width, dib.height)) return false;
  DecodeRows(d, dib, palette, out);
  if (dib.icon && dib.bpp < 32) ApplyMask(d, dib, out);
  return true;
}

// A file's header names where its pixels start.
bool ReadFile(ByteSpan d, Dib& dib) {
  if (d.size() < kFileHeader + 12 || d[0] != 'B' || d[1] != 'M' || !ReadDib(d, kFileHeader, false, dib)) return false;
  dib.pixelsAt = Le32(d, 10);
  return true;
}

}  // namespace

bool ClaimBmp(ByteSpan d, Claim& claim) {
  Dib dib;
  return ReadFile(d, dib) && ClaimLayout(dib, 0, claim);
}

bool DecodeBmp(const rt::Bytes& d, Raster& out) {
  Dib dib;
  return ReadFile(d, dib) && DecodeLayout(d, dib, out);
}

bool ClaimIconDib(ByteSpan d, std::size_t at, Claim& claim) {
  Dib dib;
  return ReadDib(d, at, true, dib) && ClaimLayout(dib, at, claim);
}

bool DecodeIconDib(ByteSpan d, std::size_t at, Raster& out) {
  Dib dib;
  return ReadDib(d, at, true, dib) && DecodeLayout(d, dib, out);
}

}  // namespace img
