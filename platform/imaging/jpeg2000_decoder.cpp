// JPEG 2000 files (JP2) and bare codestreams (J2K) through OpenJPEG. Gray,
// gray with alpha, RGB(A) and sYCC pictures; components of any precision and
// subsampling are brought to 8 bits on the full grid.
#include <algorithm>
#include <cstring>

#include <openjpeg.h>

#include "raster.h"

namespace img {
namespace {

struct Source {
  const rt::Bytes* data;
  std::size_t at = 0;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* source = static_cast<Source*>(user);
  const std::size_t left = source->data->size() - source->at;
  if (!left) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(size, left);
  std::memcpy(buffer, source->data->data() + source->at, n);
  source->at += n;
  return n;
}
OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<Source*>(user);
  const std::size_t total = source->data->size();
  const std::size_t target = count < 0 ? source->at - std::min<std::size_t>(source->at, -count)
                                       : source->at + std::min<std::size_t>(count, total - source->at);
  const OPJ_OFF_T moved = static_cast<OPJ_OFF_T>(target) - static_cast<OPJ_OFF_T>(source->at);
  source->at = target;
  return moved;
}
OPJ_BOOL Seek(OPJ_OFF_T offset, void* user) {
  auto* source = static_cast<Source*>(user);
  if (offset < 0 || static_cast<std::size_t>(offset) > source->data->size()) return OPJ_FALSE;
  source->at = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}
void Silent(const char*, void*) {}

// One component's sample at a point of the image grid, as 0..255.
int Sample(const opj_image_comp_t& c, const opj_image_t& image, int x, int y) {
  if (!c.data || !c.dx || !c.dy || !c.w || !c.h) return 0;
  const long long cx = static_cast<long long>(image.x0 + x) / c.dx - c.x0;
  const long long cy = static_cast<long long>(image.y0 + y) / c.dy - c.y0;
  long long v = c.data[std::clamp<long long>(cy, 0, c.h - 1) * c.w + std::clamp<long long>(cx, 0, c.w - 1)];
  const int prec = static_cast<int>(std::clamp<OPJ_UINT32>(c.prec, 1, 31));
  if (c.sgnd) v += 1LL << (prec - 1);
  v = prec > 8 ? v >> (prec - 8) : v * 255 / ((1LL << prec) - 1);
  return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

bool Fill(const opj_image_t& image, Raster& out) {
  if (image.numcomps < 1 || image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  if (!out.Allocate(static_cast<long long>(image.x1) - image.x0, static_cast<long long>(image.y1) - image.y0))
    return false;
  const bool colour = image.numcomps >= 3;
  const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
  const int alphaIndex = colour ? (image.numcomps >= 4 ? 3 : -1) : (image.numcomps >= 2 ? 1 : -1);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int a = Sample(image.comps[0], image, x, y);
      RgbQuad pixel;
      if (!colour) {
        pixel = Opaque(a, a, a);
      } else {
        const int b = Sample(image.comps[1], image, x, y), c = Sample(image.comps[2], image, x, y);
        pixel = ycc ? Opaque(Clamp(a + 1.402 * (c - 128)), Clamp(a - 0.344136 * (b - 128) - 0.714136 * (c - 128)),
                             Clamp(a + 1.772 * (b - 128)))
                    : Opaque(a, b, c);
      }
      if (alphaIndex >= 0) pixel.reserved = Sample(image.comps[alphaIndex], image, x, y);
      out.At(x, y) = pixel;
    }
  }
  return true;
}

}  // namespace

bool DecodeJpeg2000(const rt::Bytes& data, Raster& out) {
  const Format format = DetectFormat(data);
  if (format != kJpeg2000) return false;
  const bool jp2 = data[0] == 0;
  Source source{&data};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, data.size());
  opj_stream_set_read_function(stream, Read);
  opj_stream_set_skip_function(stream, Skip);
  opj_stream_set_seek_function(stream, Seek);
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_set_error_handler(codec, Silent, nullptr);
  opj_set_warning_handler(codec, Silent, nullptr);
  opj_set_info_handler(codec, Silent, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_image_t* image = nullptr;
  bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
            opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
  ok = ok && Fill(*image, out);
  if (image) opj_image_destroy(image);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  return ok;
}

}  // namespace img
