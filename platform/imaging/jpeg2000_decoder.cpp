// JPEG 2000 files (JP2) and bare codestreams (J2K) through OpenJPEG. Gray,
// gray with alpha, RGB(A) and sYCC pictures; components of any precision and
// subsampling are brought to 8 bits on the full grid.
#include <algorithm>
#include <cstring>

#include <openjpeg.h>

#include "raster.h"

namespace img {
namespace {

// The read position shared by the three stream callbacks; each of them keeps it within the bytes.
struct Source {
  const rt::Bytes* data;
  std::size_t at = 0;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* source = static_cast<Source*>(user);
  const std::size_t left = source->data->size() - source->at;
  // At the end of the bytes the read returns (OPJ_SIZE_T)-1, which OpenJPEG takes as end of input;
  // otherwise it copies what is asked, or what is left if less.
  if (!left) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(size, left);
  std::memcpy(buffer, source->data->data() + source->at, n);
  source->at += n;
  return n;
}
OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<Source*>(user);
  const std::size_t total = source->data->size();
  // Moves are clamped to the bytes: skipping 100 back from 30 lands at 0 and reports -30, the
  // distance really moved.
  const std::size_t target = count < 0 ? source->at - std::min<std::size_t>(source->at, -count)
                                       : source->at + std::min<std::size_t>(count, total - source->at);
  const OPJ_OFF_T moved = static_cast<OPJ_OFF_T>(target) - static_cast<OPJ_OFF_T>(source->at);
  source->at = target;
  return moved;
}
OPJ_BOOL Seek(OPJ_OFF_T offset, void* user) {
  auto* source = static_cast<Source*>(user);
  // An offset may equal the size, the end of the bytes, but not pass it.
  if (offset < 0 || static_cast<std::size_t>(offset) > source->data->size()) return OPJ_FALSE;
  source->at = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}
void Silent(const char*, void*) {}
// Errors and warnings go to the trace; info messages are dropped by Silent.
void TraceMessage(const char* text, void*) { TraceLibraryMessage("OpenJPEG", text); }

// The decoder keeps coding parameters for every component of every tile.
constexpr std::uint64_t kMostTileComponents = 1 << 16;

// The codestream's size marker: the reference grid, its tiles and each
// component's subsampling. A component is counted as a frame of its own.
bool ClaimCodestream(ByteSpan d, std::size_t at, Claim& claim) {
  // The codestream must start with the SOC and SIZ markers, and the 38 bytes of fixed SIZ fields
  // must be present before the per-component triples are read.
  if (!Holds(d, at, 4 + 38) || Be16(d, at) != 0xFF4F || Be16(d, at + 2) != 0xFF51) return false;
  const std::size_t siz = at + 4;
  const std::uint64_t x1 = Be32(d, siz + 4), y1 = Be32(d, siz + 8), x0 = Be32(d, siz + 12), y0 = Be32(d, siz + 16);
  const std::uint64_t tileW = Be32(d, siz + 20), tileH = Be32(d, siz + 24);
  const std::uint64_t tileX0 = Be32(d, siz + 28), tileY0 = Be32(d, siz + 32), components = Be16(d, siz + 36);
  if (x1 <= x0 || y1 <= y0 || !tileW || !tileH || tileX0 > x0 || tileY0 > y0 || !components ||
      !Holds(d, siz + 38, components * 3))
    return false;
  // Tiles are counted from the tile origin, rounding up: a grid reaching 1000 from tile origin 0
  // with 256-wide tiles gives 4 columns.
  const std::uint64_t tiles = ((x1 - tileX0 + tileW - 1) / tileW) * ((y1 - tileY0 + tileH - 1) / tileH);
  // Refuses, from the header alone, more tile-components than kMostTileComponents, before the
  // decoder would keep parameters for each.
  if (tiles * components > kMostTileComponents) return false;
  for (std::size_t i = 0; i < components; ++i) {
    // Each component's triple is precision, then horizontal and vertical subsampling; only the
    // subsampling is read here, and zero is refused since it divides below.
    const std::uint64_t dx = d[siz + 38 + i * 3 + 1], dy = d[siz + 38 + i * 3 + 2];
    if (!dx || !dy) return false;
    const auto span = [](std::uint64_t from, std::uint64_t to, std::uint64_t step) {
      // A component's samples run from ceil(from / step) to ceil(to / step): x0 = 1, x1 = 10, dx =
      // 2 gives 5 - 1 = 4 columns.
      return static_cast<long long>((to + step - 1) / step - (from + step - 1) / step);
    };
    if (!claim.AddFrame(span(x0, x1, dx), span(y0, y1, dy))) return false;
  }
  return true;
}

// A JP2 file's boxes, up to the one that holds the codestream.
bool ClaimBoxes(ByteSpan d, Claim& claim) {
  std::size_t at = 0;
  while (Holds(d, at, 8)) {
    // A length of 1 means a 64-bit length follows the type; 0 means the box runs to the end of the
    // bytes.
    std::uint64_t length = Be32(d, at), header = 8;
    if (length == 1) {
      if (!Holds(d, at, 16)) return false;
      length = static_cast<std::uint64_t>(Be32(d, at + 8)) << 32 | Be32(d, at + 12), header = 16;
    } else if (length == 0) {
      length = d.size() - at;
    }
    // The codestream box is handed on before the length check below; ClaimCodestream checks its
    // own bounds.
    if (std::memcmp(d.data() + at + 4, "jp2c", 4) == 0) return ClaimCodestream(d, at + header, claim);
    // A length shorter than its header would not move at forward, and one past the end stops the
    // walk.
    if (length < header || length > d.size() - at) return false;
    at += length;
  }
  // Bytes that end with no codestream box claim nothing.
  return false;
}


// One component's sample at a point of the image grid, as 0..255.
int Sample(const opj_image_comp_t& c, const opj_image_t& image, int x, int y) {
  if (!c.data || !c.dx || !c.dy || !c.w || !c.h) return 0;
  // A grid point is divided by the subsampling and made relative to the component's origin; the
  // clamp below keeps any point on an edge sample.
  const long long cx = static_cast<long long>(image.x0 + x) / c.dx - c.x0;
  const long long cy = static_cast<long long>(image.y0 + y) / c.dy - c.y0;
  long long v = c.data[std::clamp<long long>(cy, 0, c.h - 1) * c.w + std::clamp<long long>(cx, 0, c.w - 1)];
  const int prec = static_cast<int>(std::clamp<OPJ_UINT32>(c.prec, 1, 31));
  // Signed samples are shifted up by half their range, so the most negative becomes 0.
  if (c.sgnd) v += 1LL << (prec - 1);
  // Deeper precisions drop low bits and shallower ones scale up: a 12-bit 4095 becomes 255, a
  // 4-bit 8 becomes 8 * 255 / 15 = 136.
  v = prec > 8 ? v >> (prec - 8) : v * 255 / ((1LL << prec) - 1);
  return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

// Rounds to nearest by adding 0.5 before truncation, within 0..255.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

bool Fill(const opj_image_t& image, Raster& out) {
  if (image.numcomps < 1 || image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  if (!out.Allocate(static_cast<long long>(image.x1) - image.x0, static_cast<long long>(image.y1) - image.y0))
    return false;
  const bool colour = image.numcomps >= 3;
  const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
  // Three or more components are colour with alpha as the fourth; one or two are gray with alpha
  // as the second.
  const int alphaIndex = colour ? (image.numcomps >= 4 ? 3 : -1) : (image.numcomps >= 2 ? 1 : -1);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int a = Sample(image.comps[0], image, x, y);
      RgbQuad pixel;
      if (!colour) {
        pixel = Opaque(a, a, a);
      } else {
        const int b = Sample(image.comps[1], image, x, y), c = Sample(image.comps[2], image, x, y);
        // sYCC has Cb and Cr centred on 128; any other space with three components is taken as
        // RGB.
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

bool ClaimJpeg2000(ByteSpan d, Claim& claim) {
  return DetectFormat(d) == kJpeg2000 && (d[0] == 0 ? ClaimBoxes(d, claim) : ClaimCodestream(d, 0, claim));
}

bool DecodeJpeg2000(const rt::Bytes& data, Raster& out) {
  const Format format = DetectFormat(data);
  if (format != kJpeg2000) return false;
  // A JP2 file starts with the zero byte of its signature box length, a bare codestream with 0xFF,
  // so the first byte picks the codec.
  const bool jp2 = data[0] == 0;
  Source source{&data};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, data.size());
  opj_stream_set_read_function(stream, Read);
  opj_stream_set_skip_function(stream, Skip);
  opj_stream_set_seek_function(stream, Seek);
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_set_error_handler(codec, TraceMessage, nullptr);
  opj_set_warning_handler(codec, TraceMessage, nullptr);
  opj_set_info_handler(codec, Silent, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_image_t* image = nullptr;
  // Each step runs only if the ones before it succeeded; image may be set even when a later step
  // fails, which is why it is destroyed below whatever ok is.
  bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
            opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
  ok = ok && Fill(*image, out);
  if (image) opj_image_destroy(image);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  return ok;
}

}  // namespace img
