// What each decoder fills: a picture's size and its pixels, top row first,
// with the alpha in `reserved` (255 where the format has none); and what each
// format's headers claim before anything is decoded.
#pragma once
#include <cstdint>
#include <vector>

#include "byte_order.h"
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
// A JPEG larger than `maxPixels` is decoded scaled down by eighths to fit.
bool DecodeJpeg(const rt::Bytes& data, Raster& out, long long maxPixels);
bool DecodePng(ByteSpan data, Raster& out);
bool DecodeTiff(const rt::Bytes& data, Raster& out);
bool DecodeJpeg2000(const rt::Bytes& data, Raster& out);
bool DecodeIco(const rt::Bytes& data, Raster& out);
// An icon's bitmap: its info header at `at`, then its palette, colour rows
// and mask rows.
bool DecodeIconDib(ByteSpan d, std::size_t at, Raster& out);

// Whether each side of a picture lies within the library's bounds.
inline bool SidesWithinBounds(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Every picture a file's headers claim, added up as they are read, whichever
// of them a reader would pick (ours takes one, a web view or the drawing
// library may take another or all): each frame, page or icon entry. Adding
// stops (false) at the first one past the library's bounds.
class Claim {
 public:
  bool AddFrame(long long width, long long height);
  // A frame of an animation: readers hold each frame as a whole canvas, or
  // larger where the frame is larger.
  bool AddFrameOnCanvas(long long canvasWidth, long long canvasHeight, long long width, long long height);
  // The fewest bytes the frames can be encoded in.
  void NeedBytes(long long bytes) { needed_ += bytes; }
  bool HeldBy(std::size_t size) const { return frames_ > 0 && needed_ <= static_cast<long long>(size); }
  long long Pixels() const { return pixels_; }

 private:
  long long pixels_ = 0, needed_ = 0;
  int frames_ = 0;
};

// Each reads its format's headers into `claim`; false when they cannot be
// read or claim more than the bounds.
bool ClaimBmp(ByteSpan data, Claim& claim);
bool ClaimIconDib(ByteSpan data, std::size_t at, Claim& claim);
bool ClaimGif(ByteSpan data, Claim& claim);
bool ClaimJpeg(ByteSpan data, Claim& claim);
bool ClaimPng(ByteSpan data, Claim& claim);
bool ClaimTiff(ByteSpan data, Claim& claim);
bool ClaimJpeg2000(ByteSpan data, Claim& claim);
bool ClaimIco(ByteSpan data, Claim& claim);

// The pixels the bytes, read as `format`, claim; 0 when they claim no
// picture within the bounds.
long long ClaimedPixels(Format format, ByteSpan data);

// Passes a decoding library's message to the trace, which keeps it only when
// asked to; nothing reaches the standard streams.
void TraceLibraryMessage(const char* library, const char* text);

}  // namespace img
