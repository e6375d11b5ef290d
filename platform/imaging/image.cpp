/*
 * Decodes a picture into a top-row-first pixel vector once its headers have been checked. Decode
 * runs ClaimedPixels, dispatches through DecodeAs into a Raster, and moves the raster's pixels
 * into the Image only after the decoded size passes, so any failure leaves the Image empty.
 * Resample, GetPixelColor and EncodeBmp take bottom-up coordinates and flip rows as they index the
 * vector. WithinShownBound and IsShownPictureWithin run the header claim before any decode.
 */
#include "image.h"

#include <new>

#include "raster.h"

namespace img {
namespace {

bool DecodeAs(Format format, const rt::Bytes& data, Raster& out, long long maxPixels) {
  switch (format) {
    case kBmp: return DecodeBmp(data, out);
    case kGif: return DecodeGif(data, out);
    case kJpeg: return DecodeJpeg(data, out, maxPixels);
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
  // Sizes are refused before any memory is asked for; width and height change only once the buffer
  // exists, so a failed call leaves the old ones.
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
  return Decode(data, format == kUnknown ? DetectFormat(data) : static_cast<Format>(format), kMaxPixels);
}

bool Image::DecodeToShow(const rt::Bytes& data) { return Decode(data, DetectFormat(data), kMaxShownPixels); }

bool Image::Decode(const rt::Bytes& data, Format chosen, long long maxPixels) {
  Destroy();
  const long long claimed = ClaimedPixels(chosen, data);
  // A JPEG claiming more than the bound is still tried, since DecodeJpeg gets maxPixels and may
  // scale it down; the decoded size is checked again below for every format.
  if (claimed == 0 || (claimed > maxPixels && chosen != kJpeg)) return false;
  Raster raster;
  try {
    if (!DecodeAs(chosen, data, raster, maxPixels) || raster.width <= 0 || raster.height <= 0 ||
        static_cast<long long>(raster.width) * raster.height > maxPixels)
      return false;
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
    // Example: shrinking 4 rows to 2, y = 1 gives sourceY = 1 * 4 / 2 = 2, the third row from the
    // bottom; both row indices are flipped because the vectors are top row first.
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
  // y counts from the bottom, so in a 10-row picture y = 0 reads vector row 9.
  RgbQuad quad = pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_ + x];
  if (!alpha) quad.reserved = 0;
  return quad;
}

void Image::Destroy() {
  pixels_ = {};
  width_ = height_ = 0;
}

rt::Bytes Image::EncodeBmp() const {
  if (!IsValid()) return {};
  // Rows of three bytes a pixel are padded to a multiple of four: a width of 5 needs 15 bytes and
  // is stored in 16.
  const std::size_t rowBytes = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header.
  const std::size_t size = 54 + rowBytes * height_;
  rt::Bytes bmp(size, 0);
  auto put = [&bmp](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width_), 4);
  put(22, static_cast<std::uint32_t>(height_), 4);  // bottom row first
  put(26, 1, 2);
  put(28, 24, 2);
  for (int row = 0; row < height_; ++row) {
    // The positive height makes the file bottom row first, so top row 0 goes to the last stored
    // row.
    std::uint8_t* out = &bmp[54 + rowBytes * (height_ - 1 - row)];
    const RgbQuad* in = &pixels_[static_cast<std::size_t>(row) * width_];
    for (int x = 0; x < width_; ++x, out += 3) out[0] = in[x].blue, out[1] = in[x].green, out[2] = in[x].red;
  }
  return bmp;
}

rt::Bytes WithinShownBound(const rt::Bytes& data) {
  const Format format = DetectFormat(data);
  const long long claimed = ClaimedPixels(format, data);
  if (claimed == 0) return {};
  // Such bytes are returned as they are, undecoded; only a larger JPEG is decoded, scaled by
  // DecodeToShow, and written back as a BMP.
  if (claimed <= kMaxShownPixels) return data;
  Image scaled;
  return format == kJpeg && scaled.DecodeToShow(data) ? scaled.EncodeBmp() : rt::Bytes{};
}

bool IsShownPicture(const rt::Bytes& data) { return Image().DecodeToShow(data); }

bool IsShownPictureWithin(const rt::Bytes& data, long long maxPixels) {
  // The header check comes first, so a picture claiming more than maxPixels is refused even when a
  // JPEG would scale below it.
  return CheckHeader(data, maxPixels) && IsShownPicture(data);
}

std::uint32_t RGBQUADtoRGB(RgbQuad quad) {
  return quad.red | static_cast<std::uint32_t>(quad.green) << 8 | static_cast<std::uint32_t>(quad.blue) << 16;
}

}  // namespace img
