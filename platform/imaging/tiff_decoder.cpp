// The first directory of a TIFF file, through libtiff's RGBA reader, which
// takes every photometric kind and compression libtiff knows.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include "raster.h"

namespace img {
namespace {

// One allocation of the library may hold the largest picture at 16 bits for
// each of 4 samples, and no more.
constexpr tmsize_t kMostBytesAtOnce = static_cast<tmsize_t>(kMaxPixels) * 8;

struct Source {
  const rt::Bytes* data;
  toff_t at = 0;
};

tsize_t Read(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* source = static_cast<Source*>(handle);
  const toff_t total = source->data->size();
  if (size <= 0 || source->at >= total) return 0;
  const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), total - source->at);
  std::memcpy(buffer, source->data->data() + source->at, n);
  source->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(handle);
  const toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->data->size() : 0;
  source->at = base + offset;
  return source->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<Source*>(handle)->data->size(); }
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

void TraceFormatted(const char* module, const char* format, va_list arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  TraceLibraryMessage("libtiff", (std::string(module ? module : "") + ": " + text).c_str());
}
void OnGlobalMessage(const char* module, const char* format, va_list arguments) {
  TraceFormatted(module, format, arguments);
}
int OnMessage(TIFF*, void*, const char* module, const char* format, va_list arguments) {
  TraceFormatted(module, format, arguments);
  return 1;
}

// The library's packed A, B, G, R (red lowest) becomes a bitmap's B, G, R, A
// in place.
void ToRgbQuads(std::vector<RgbQuad>& pixels) {
  for (RgbQuad& pixel : pixels) {
    std::uint32_t p;
    std::memcpy(&p, &pixel, sizeof p);
    pixel = {static_cast<std::uint8_t>(TIFFGetB(p)), static_cast<std::uint8_t>(TIFFGetG(p)),
             static_cast<std::uint8_t>(TIFFGetR(p)), static_cast<std::uint8_t>(TIFFGetA(p))};
  }
}

}  // namespace

bool DecodeTiff(const rt::Bytes& data, Raster& out) {
  // Messages that come without a file of ours go to the trace as well.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    TIFFSetErrorHandler(OnGlobalMessage);
    TIFFSetWarningHandler(OnGlobalMessage);
  });
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostBytesAtOnce);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnMessage, nullptr);
  Source source{&data};
  TIFF* tiff = TIFFClientOpenExt("memory", "rm", &source, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return false;
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  // The library writes its packed pixels straight into the raster.
  static_assert(sizeof(RgbQuad) == sizeof(std::uint32_t));
  bool ok = out.Allocate(width, height) &&
            TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<std::uint32_t*>(out.pixels.data()),
                                      ORIENTATION_TOPLEFT, 0) != 0;
  if (ok) ToRgbQuads(out.pixels);
  TIFFClose(tiff);
  return ok;
}

}  // namespace img
