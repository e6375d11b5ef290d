#include "image.h"

#include <new>

#include "raster.h"

namespace img {
namespace {

bool DecodeAs(Format format, const rt::Bytes& data, Raster& out) {
  switch (format) {
    case kBmp: return DecodeBmp(data, out);
    case kGif: return DecodeGif(data, out);
    case kJpeg: return DecodeJpeg(data, out);
    case kPng: return DecodePng(data, out);
    case kTiff: return DecodeTiff(data, out);
    case kJpeg2000: return DecodeJpeg2000(data, out);
    case kIco: return DecodeIco(data, out);
    case kUnknown: break;
  }
  return false;
}

}  // namespace

bool Raster::Allocate(long long w, long long h) {
  if (!SidesWithinBounds(w, h) || w * h > kMaxPixels) return false;
  try {
    pixels.assign(static_cast<std::size_t>(w * h), RgbQuad{});
  } catch (const std::bad_alloc&) {
    TraceLibraryMessage("library", "no memory for the pixels");
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool Image::DecodeFromBin(const rt::Bytes& data, int format) {
  Destroy();
  const Format chosen = format == kUnknown ? DetectFormat(data) : static_cast<Format>(format);
  if (!CheckHeaderAs(chosen, data)) return false;
  Raster raster;
  try {
    if (!DecodeAs(chosen, data, raster) || raster.width <= 0 || raster.height <= 0) return false;
  } catch (const std::bad_alloc&) {
    TraceLibraryMessage("library", "no memory to decode");
    return false;
  }
  width_ = raster.width;
  height_ = raster.height;
  pixels_ = std::move(raster.pixels);
  return true;
}

bool Image::Resample(int width, int height, int mode) {
  if (!IsValid() || mode != kResampleNearest || width <= 0 || height <= 0 ||
      static_cast<long long>(width) * height > kMaxPixels) {
    return false;
  }
  std::vector<RgbQuad> resized;
  try {
    resized.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Each new pixel takes the old one its lower-left corner falls on, counted
  // from the bottom row as the coordinates are.
  for (int y = 0; y < height; ++y) {
    const long long sourceY = static_cast<long long>(y) * height_ / height;
    const RgbQuad* source = &pixels_[static_cast<std::size_t>(height_ - 1 - sourceY) * width_];
    RgbQuad* target = &resized[static_cast<std::size_t>(height - 1 - y) * width];
    for (int x = 0; x < width; ++x) target[x] = source[static_cast<long long>(x) * width_ / width];
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  return true;
}

RgbQuad Image::GetPixelColor(int x, int y, bool alpha) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  RgbQuad quad = pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_ + x];
  if (!alpha) quad.reserved = 0;
  return quad;
}

void Image::Destroy() {
  pixels_ = {};
  width_ = height_ = 0;
}

std::uint32_t RGBQUADtoRGB(RgbQuad quad) {
  return quad.red | static_cast<std::uint32_t>(quad.green) << 8 | static_cast<std::uint32_t>(quad.blue) << 16;
}

}  // namespace img
