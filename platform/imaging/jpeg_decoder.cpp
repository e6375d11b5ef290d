#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "raster.h"

namespace img {
namespace {

// Working memory beyond the coefficient buffers: row buffers and tables,
// whatever the width.
constexpr long kWorkingBytes = 64L << 20;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

void TraceMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  TraceLibraryMessage("libjpeg", text);
}

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }

[[noreturn]] void OnError(j_common_ptr info) {
  TraceMessage(info);
  Fail(info);
}

// Scan data that ends early leaves blocks unset (a grey picture): that is a
// failed decode, not a warning. Other warnings go to the trace.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  TraceMessage(info);
  if (info->err->msg_code == JWRN_HIT_MARKER) Fail(info);
}

// Called as input is consumed: each scan costs a pass over the picture.
void OnProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) Fail(info);
}

// What the coefficient buffers of a multi-scan picture need, padded to whole
// sampling units.
long CoefficientBytes(const jpeg_decompress_struct& info) {
  long long blocks = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& part = info.comp_info[c];
    blocks += static_cast<long long>(part.width_in_blocks + part.h_samp_factor) *
              (part.height_in_blocks + part.v_samp_factor);
  }
  return static_cast<long>(blocks * DCTSIZE2 * sizeof(JCOEF));
}

// Adobe files store CMYK inverted; others store it as printed.
RgbQuad FromCmyk(const JSAMPLE* p, bool inverted) {
  int c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return Opaque(static_cast<std::uint8_t>(c * k / 255), static_cast<std::uint8_t>(m * k / 255),
                static_cast<std::uint8_t>(y * k / 255));
}

// The largest scale (eighths) whose picture has at most `maxPixels`; 0 when
// none has, or when the picture keeps coefficients for every pixel (several
// scans) and is larger than the bound.
int ScaleWithin(jpeg_decompress_struct& info, long long maxPixels) {
  const long long w = info.image_width, h = info.image_height;
  if (w * h <= maxPixels) return 8;
  if (jpeg_has_multiple_scans(&info)) return 0;
  for (int eighths = 7; eighths >= 1; --eighths) {
    if ((w * eighths + 7) / 8 * ((h * eighths + 7) / 8) <= maxPixels) return eighths;
  }
  return 0;
}

// The part that may be left by longjmp: it holds no object with a destructor.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, const rt::Bytes& data, Raster& out,
            std::vector<JSAMPLE>& row, long long maxPixels) {
  if (setjmp(errors.escape)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const int eighths = ScaleWithin(info, maxPixels);
  if (eighths == 0) return false;
  info.scale_num = static_cast<unsigned>(eighths);
  info.scale_denom = 8;
  jpeg_calc_output_dimensions(&info);
  if (!out.Allocate(info.output_width, info.output_height)) return false;
  // Beyond this the library would need a backing store, which it refuses.
  info.mem->max_memory_to_use = CoefficientBytes(info) + kWorkingBytes;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) != out.width || static_cast<int>(info.output_height) != out.height)
    return false;
  try {
    row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  } catch (const std::bad_alloc&) {
    return false;
  }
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

bool DecodeJpeg(const rt::Bytes& data, Raster& out, long long maxPixels) {
  if (data.empty()) return false;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  info.progress = &progress;
  std::vector<JSAMPLE> row;
  const bool ok = Decode(info, errors, data, out, row, maxPixels);
  jpeg_destroy_decompress(&info);
  return ok;
}

}  // namespace img
