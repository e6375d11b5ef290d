#include <png.h>

#include <cstring>

#include "raster.h"

namespace img {
namespace {

// Deflate turns two bits at best into 258 bytes.
constexpr long long kDeflateMostBytesPerByte = 1032;
// A chunk's length and type before its data, its check value after.
constexpr std::size_t kSignature = 8, kChunkHead = 8, kChunkTail = 4;

bool ChunkIs(ByteSpan d, std::size_t chunk, const char* type) {
  return std::memcmp(d.data() + chunk + 4, type, 4) == 0;
}

}  // namespace

// The header chunk comes first and gives the default image; each row is a
// filter byte and its samples. An animation adds a frame for each frame
// control chunk (fcTL), or as many as its animation control chunk (acTL)
// declares where that is more; a frame control chunk before the image data
// is the default image's own.
bool ClaimPng(ByteSpan d, Claim& claim) {
  if (d.size() < 29 || DetectFormat(d) != kPng || !ChunkIs(d, kSignature, "IHDR")) return false;
  const long long width = Be32(d, 16), height = Be32(d, 20);
  const int depth = d[24], colourType = d[25];
  int channels;
  switch (colourType) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
  }
  const auto leastBytes = [&](long long w, long long h) {
    return h * (1 + (w * channels * depth + 7) / 8) / kDeflateMostBytesPerByte;
  };
  if (!claim.AddFrame(width, height)) return false;
  claim.NeedBytes(leastBytes(width, height));
  long long declared = 0, controlled = 0;
  bool imageData = false;
  // Readers stop at the end chunk or at a chunk cut short.
  for (std::size_t at = kSignature; Holds(d, at, kChunkHead);) {
    const std::size_t length = Be32(d, at), body = at + kChunkHead;
    if (!Holds(d, body, length) || ChunkIs(d, at, "IEND")) break;
    if (ChunkIs(d, at, "IDAT")) {
      imageData = true;
    } else if (ChunkIs(d, at, "acTL") && length >= 8) {
      declared = Be32(d, body);
    } else if (ChunkIs(d, at, "fcTL") && length >= 26 && (controlled++ > 0 || imageData)) {
      const long long w = Be32(d, body + 4), h = Be32(d, body + 8);
      if (!claim.AddFrameOnCanvas(width, height, w, h)) return false;
      claim.NeedBytes(leastBytes(w, h));
    }
    at = body + length + kChunkTail;
  }
  for (long long frame = controlled; frame < declared; ++frame)
    if (!claim.AddFrame(width, height)) return false;
  return true;
}

bool DecodePng(ByteSpan data, Raster& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (data.empty() || !png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    TraceLibraryMessage("libpng", image.message);
    return false;
  }
  // Straight (not premultiplied) colour with its alpha, in a bitmap's byte order.
  image.format = PNG_FORMAT_BGRA;
  if (!out.Allocate(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  static_assert(sizeof(RgbQuad) == 4);
  const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  if (!ok || image.warning_or_error) TraceLibraryMessage("libpng", image.message);
  png_image_free(&image);
  return ok;
}

}  // namespace img
