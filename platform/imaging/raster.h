// What each decoder fills: a picture's size and its pixels, top row first,
// with the alpha in `reserved` (255 where the format has none).
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

namespace img {

struct Raster {
  int width = 0, height = 0;
  std::vector<RgbQuad> pixels;

  // Sizes the raster; false when the size is empty or cannot be held.
  bool Allocate(long long w, long long h);
  RgbQuad& At(int x, int row) { return pixels[static_cast<std::size_t>(row) * width + x]; }
};

inline RgbQuad Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {b, g, r, 255}; }

// Each returns false, leaving `out` unspecified, when the bytes are not a
// picture of its format that decodes.
bool DecodeBmp(const rt::Bytes& data, Raster& out);
bool DecodeGif(const rt::Bytes& data, Raster& out);
bool DecodeJpeg(const rt::Bytes& data, Raster& out);
bool DecodePng(const rt::Bytes& data, Raster& out);
bool DecodeTiff(const rt::Bytes& data, Raster& out);
bool DecodeJpeg2000(const rt::Bytes& data, Raster& out);

}  // namespace img
