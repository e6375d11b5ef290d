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
// pixel buffer exists: the pixels of every picture a file holds together,
// whichever one a reader shows (each frame of an animated PNG or GIF as a
// whole canvas, each TIFF page, each icon entry; a JPEG 2000 picture counts
// the samples of its components), each side, and the pictures themselves.
inline constexpr long long kMaxPixels = 1LL << 28;
inline constexpr long long kMaxSide = 65535;
inline constexpr int kMaxFrames = 1000;
// Scans a progressive JPEG may take; each one passes over the whole picture.
inline constexpr int kMaxScans = 100;

// Pictures decoded to be shown (a unit's picture, a background) take at most
// this many pixels once decoded (128 MB; more than any camera photo of 32
// million pixels needs): a larger single-scan JPEG is decoded scaled down by
// eighths until it fits, any other larger picture is refused. A multi-scan
// JPEG keeps coefficients for all its pixels whatever the scale, so it is
// refused past the bound too.
inline constexpr long long kMaxShownPixels = 1LL << 25;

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
  // The same, for a picture to be shown: within kMaxShownPixels.
  bool DecodeToShow(const rt::Bytes& data);
  // The picture as a 24-bit BMP file; empty when there is none.
  rt::Bytes EncodeBmp() const;
  // The pixels, top row first, blue, green, red and alpha bytes each.
  const std::vector<RgbQuad>& Pixels() const { return pixels_; }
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
  bool Decode(const rt::Bytes& data, Format format, long long maxPixels);
  int width_ = 0, height_ = 0;
  std::vector<RgbQuad> pixels_;  // top row first; `reserved` holds the alpha
};

// The colour value red | green << 8 | blue << 16 of a pixel.
std::uint32_t RGBQUADtoRGB(RgbQuad quad);

// The format the bytes' signature names, or kUnknown.
Format DetectFormat(std::span<const std::uint8_t> data);

// Whether the bytes are a picture of a format the library reads whose headers
// stay within the bounds above, claim at most `maxPixels` (every picture the
// file holds together, as kMaxPixels counts), and which is long enough to
// hold what they claim. Reads the headers only; a picture accepted here may
// still fail to decode.
bool CheckHeader(std::span<const std::uint8_t> data, long long maxPixels = kMaxPixels);
// The bytes of a picture to be shown within kMaxShownPixels: the bytes
// themselves when their headers claim no more, a BMP of the picture scaled
// down when it is a larger JPEG that scales, empty otherwise.
rt::Bytes WithinShownBound(const rt::Bytes& data);
// Whether the bytes are a picture that decodes to be shown.
bool IsShownPicture(const rt::Bytes& data);
// The same for a picture whose headers claim at most `maxPixels` (every
// picture it holds together, as kMaxPixels counts): a larger one is refused,
// however it would scale.
bool IsShownPictureWithin(const rt::Bytes& data, long long maxPixels);
// Whether the bytes are a TIFF file with a page stored in tiles.
bool HasTiledPages(std::span<const std::uint8_t> data);

}  // namespace img
