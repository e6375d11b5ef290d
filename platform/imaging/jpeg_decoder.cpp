#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "raster.h"

namespace img {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}
void Silent(j_common_ptr) {}

// Adobe files store CMYK inverted; others store it as printed.
RgbQuad FromCmyk(const JSAMPLE* p, bool inverted) {
  int c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return Opaque(static_cast<std::uint8_t>(c * k / 255), static_cast<std::uint8_t>(m * k / 255),
                static_cast<std::uint8_t>(y * k / 255));
}

// The part that may be left by longjmp: it holds no object with a destructor.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, const rt::Bytes& data, Raster& out,
            std::vector<JSAMPLE>& row) {
  if (setjmp(errors.escape)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (!out.Allocate(info.output_width, info.output_height)) return false;
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
    for (int x = 0; x < out.width; ++x) {
      const JSAMPLE* p = &row[static_cast<std::size_t>(x) * info.output_components];
      out.At(x, y) = cmyk ? FromCmyk(p, info.saw_Adobe_marker) : RgbQuad{p[0], p[1], p[2], 255};
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(const rt::Bytes& data, Raster& out) {
  if (data.empty()) return false;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = Silent;
  std::vector<JSAMPLE> row;
  const bool ok = Decode(info, errors, data, out, row);
  jpeg_destroy_decompress(&info);
  return ok;
}

}  // namespace img
