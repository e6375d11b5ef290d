#include "pictures.h"

#include <QBuffer>
#include <QImage>
#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>

namespace test {

std::vector<std::uint8_t> EncodePicture(int width, int height, const std::function<Argb(int x, int y)>& colour,
                                        const std::string& format) {
  QImage image(width, height, format == "PNG" ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colour(x, y));
  if (format == "BMP") image = image.convertToFormat(QImage::Format_RGB888);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format.c_str(), 100);
  const QByteArray& data = buffer.data();
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<std::uint8_t> SolidPicture(int width, int height, Argb colour, const std::string& format) {
  return EncodePicture(width, height, [colour](int, int) { return colour; }, format);
}

namespace {

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

}  // namespace

std::vector<std::uint8_t> AnimatedGif(int width, int height, int frames) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (!gif) return {};
  const GifColorType colours[] = {{0x20, 0x60, 0xC0}, {0xF0, 0xC0, 0x30}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 1, 0, map);
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int frame = 0; frame < frames; ++frame) {
    const GifByteType control[] = {0, 5, 0, 0};  // nothing disposed, five hundredths of a second
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = ((x + frame) / 16) % 2;
      EGifPutLine(gif, line.data(), width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<std::uint8_t> SolidRunLengthBmp(int width, int height, Argb colour) {
  std::vector<std::uint8_t> codes;
  for (int row = 0; row < height; ++row) {
    for (int left = width; left > 0; left -= 255) {
      codes.push_back(static_cast<std::uint8_t>(std::min(left, 255)));
      codes.push_back(0);
    }
    codes.push_back(0), codes.push_back(0);
  }
  codes.push_back(0), codes.push_back(1);
  std::vector<std::uint8_t> out = {'B', 'M'};
  auto le = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t offset = 14 + 40 + 4;
  le(offset + static_cast<std::uint32_t>(codes.size()), 4), le(0, 4), le(offset, 4);
  le(40, 4), le(static_cast<std::uint32_t>(width), 4), le(static_cast<std::uint32_t>(height), 4), le(1, 2), le(8, 2);
  le(1, 4), le(static_cast<std::uint32_t>(codes.size()), 4), le(2835, 4), le(2835, 4), le(1, 4), le(0, 4);
  le(colour & 0xFFFFFF, 4);
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

DecodedPicture DecodePicture(const std::vector<std::uint8_t>& bytes) {
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  DecodedPicture out{image.width(), image.height(), {}};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.pixels.push_back(image.pixel(x, y));
  return out;
}

namespace {

int ChannelDistance(Argb a, Argb b) {
  int d = 0;
  for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return d;
}

// The picture is opaque and within `spread` of its colour at (x, y) for
// `reach` pixels around it.
bool EvenAround(const DecodedPicture& picture, int x, int y, int reach, int spread) {
  const Argb centre = picture.At(x, y);
  if (centre >> 24 != 0xFF) return false;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return false;
      if (ChannelDistance(picture.At(px, py), centre) > spread) return false;
    }
  return true;
}

}  // namespace

int DarkPixels(const std::vector<Argb>& pixels) {
  return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](Argb p) {
    return (p >> 16 & 0xFF) < 100 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100;
  }));
}

bool ShowsStretched(const std::vector<Argb>& shown, int width, int height, const DecodedPicture& picture) {
  if (picture.pixels.empty() || width <= 0 || height <= 0 || shown.size() != std::size_t(width) * height) return false;
  int compared = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int px = (2 * x + 1) * picture.width / (2 * width), py = (2 * y + 1) * picture.height / (2 * height);
      if (!EvenAround(picture, px, py, 3, 6)) continue;
      ++compared;
      if (ChannelDistance(shown[std::size_t(y) * width + x] | 0xFF000000u, picture.At(px, py)) > 16) return false;
    }
  return compared * 4 >= width * height;
}

}  // namespace test
