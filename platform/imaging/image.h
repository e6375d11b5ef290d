// The image library the program averages custom backgrounds with: decode a
// picture whose format is found from its bytes, resample it, read a pixel.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/runtime/types.h"

namespace img {

// A pixel as a bitmap colour table holds it.
struct RgbQuad {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

// The formats DecodeFromBin takes; kUnknown finds the format from the bytes.
enum Format : int {
  kUnknown = 0,
  kBmp,
  kGif,
  kJpeg,
  kPng,
  kTiff,
  kJpeg2000,
  kIco,
};

// The largest picture the library takes, read from the headers before any
// pixel buffer exists: the pixels of all the frames or pages a file holds
// together (a JPEG 2000 picture counts the samples of its components), each
// side, and the frames or pages themselves.
inline constexpr long long kMaxPixels = 1LL << 28;
inline constexpr long long kMaxSide = 65535;
inline constexpr int kMaxFrames = 1000;
// Scans a progressive JPEG may take; each one passes over the whole picture.
inline constexpr int kMaxScans = 100;

// Resample modes; only the fast one the program uses.
enum ResampleMode : int {
  kResampleNearest = 1,
};

// A decoded picture. Coordinates are those of a bottom-up bitmap: (0, 0) is
// the bottom-left pixel.
class Image {
 public:
  // Replaces the picture with the one in `data`; false (and no picture) when
  // the bytes are not a picture of `format` that can be decoded.
  bool DecodeFromBin(const rt::Bytes& data, int format = kUnknown);
  // Resizes the picture in place; false when there is none or the size or
  // mode is not one it can take.
  bool Resample(int width, int height, int mode = kResampleNearest);
  // The pixel, or all zeros outside the picture. `alpha` false leaves
  // `reserved` 0; true gives the pixel's opacity there.
  RgbQuad GetPixelColor(int x, int y, bool alpha = false) const;
  // Releases the pixels.
  void Destroy();

  bool IsValid() const { return width_ > 0 && height_ > 0; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<RgbQuad> pixels_;  // top row first; `reserved` holds the alpha
};

// The colour value red | green << 8 | blue << 16 of a pixel.
std::uint32_t RGBQUADtoRGB(RgbQuad quad);

// The format the bytes' signature names, or kUnknown.
Format DetectFormat(std::span<const std::uint8_t> data);

// Whether the bytes are a picture of a format the library reads whose headers
// stay within the bounds above and which is long enough to hold what they
// claim. Reads the headers only; a picture accepted here may still fail to
// decode.
bool CheckHeader(std::span<const std::uint8_t> data);
// Whether the bytes are a TIFF file with a page stored in tiles.
bool HasTiledPages(std::span<const std::uint8_t> data);

}  // namespace img
