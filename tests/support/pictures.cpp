#include "pictures.h"

#include <QBuffer>
#include <QImage>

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

DecodedPicture DecodePicture(const std::vector<std::uint8_t>& bytes) {
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  DecodedPicture out{image.width(), image.height(), {}};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.pixels.push_back(image.pixel(x, y));
  return out;
}

}  // namespace test
