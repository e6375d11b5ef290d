// The first frame of a GIF, placed on its logical screen; what the frame does
// not cover, and its transparent colour, are left transparent.
#include <cstring>

#include <gif_lib.h>

#include "raster.h"

namespace img {
namespace {

struct Source {
  const rt::Bytes* data;
  std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int size) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t left = source->data->size() - source->at;
  const std::size_t n = size < 0 ? 0 : std::min(static_cast<std::size_t>(size), left);
  std::memcpy(buffer, source->data->data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

bool Paint(GifFileType* gif, Raster& out) {
  if (gif->ImageCount < 1 || !out.Allocate(gif->SWidth, gif->SHeight)) return false;
  const SavedImage& frame = gif->SavedImages[0];
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (!map || !frame.RasterBits) return false;
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &control);
  const GifImageDesc& at = frame.ImageDesc;
  for (int row = 0; row < at.Height; ++row) {
    const int y = at.Top + row;
    if (y < 0 || y >= out.height) continue;
    for (int column = 0; column < at.Width; ++column) {
      const int x = at.Left + column;
      if (x < 0 || x >= out.width) continue;
      const int index = frame.RasterBits[static_cast<std::size_t>(row) * at.Width + column];
      if (index == control.TransparentColor || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      out.At(x, y) = Opaque(c.Red, c.Green, c.Blue);
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(const rt::Bytes& data, Raster& out) {
  Source source{&data};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
  if (!gif) return false;
  // A file whose later frames are damaged still gives its first one.
  const bool read = DGifSlurp(gif) == GIF_OK || gif->ImageCount > 1;
  const bool ok = read && Paint(gif, out);
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace img
