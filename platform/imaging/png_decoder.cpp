#include <png.h>

#include "raster.h"

namespace img {

bool DecodePng(const rt::Bytes& data, Raster& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (data.empty() || !png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  // Straight (not premultiplied) colour with its alpha, in a bitmap's byte order.
  image.format = PNG_FORMAT_BGRA;
  if (!out.Allocate(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  static_assert(sizeof(RgbQuad) == 4);
  const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace img
