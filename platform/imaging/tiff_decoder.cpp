// The first directory of a TIFF file, through libtiff's RGBA reader, which
// takes every photometric kind and compression libtiff knows.
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include "raster.h"

namespace img {
namespace {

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

}  // namespace

bool DecodeTiff(const rt::Bytes& data, Raster& out) {
  // The library reports nothing: a picture that does not decode is just refused.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  Source source{&data};
  TIFF* tiff = TIFFClientOpen("memory", "rm", &source, Read, Write, Seek, Close, Size, Map, Unmap);
  if (!tiff) return false;
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  bool ok = out.Allocate(width, height);
  if (ok) {
    std::vector<std::uint32_t> abgr(static_cast<std::size_t>(width) * height);
    ok = TIFFReadRGBAImageOriented(tiff, width, height, abgr.data(), ORIENTATION_TOPLEFT, 0) != 0;
    for (std::size_t i = 0; ok && i < abgr.size(); ++i) {
      const std::uint32_t p = abgr[i];
      out.pixels[i] = {static_cast<std::uint8_t>(TIFFGetB(p)), static_cast<std::uint8_t>(TIFFGetG(p)),
                       static_cast<std::uint8_t>(TIFFGetR(p)), static_cast<std::uint8_t>(TIFFGetA(p))};
    }
  }
  TIFFClose(tiff);
  return ok;
}

}  // namespace img
