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

// Past a chain of sub-blocks, each led by its length, ended by an empty one.
std::size_t SkipSubBlocks(ByteSpan d, std::size_t at) {
  while (at < d.size()) {
    const std::size_t length = d[at++];
    if (length == 0) break;
    at += length;
  }
  return at;
}

std::size_t SkipColourTable(ByteSpan d, std::size_t flagsAt) {
  return d[flagsAt] & 0x80 ? std::size_t{3} << ((d[flagsAt] & 7) + 1) : 0;
}

// LZW codes of up to 12 bits stand for at most 4096 pixels each.
constexpr long long kLzwMostPixelsPerByte = 4096;

}  // namespace

// Every frame is read, each on the logical screen.
bool ClaimGif(ByteSpan d, Claim& claim) {
  if (d.size() < 13 || DetectFormat(d) != kGif) return false;
  const long long screenW = Le16(d, 6), screenH = Le16(d, 8);
  std::size_t at = 13 + SkipColourTable(d, 10);
  while (at < d.size()) {
    const int block = d[at++];
    if (block == 0x21) {
      at = SkipSubBlocks(d, at + 1);
    } else if (block == 0x2C) {
      if (!Holds(d, at, 9)) break;
      const long long w = Le16(d, at + 4), h = Le16(d, at + 6);
      if (!claim.AddFrameOnCanvas(screenW, screenH, w, h)) return false;
      claim.NeedBytes(w * h / kLzwMostPixelsPerByte);
      at += 9 + SkipColourTable(d, at + 8);
      at = SkipSubBlocks(d, at + 1);  // after the code size
    } else {
      break;  // the trailer, or what no reader goes past
    }
  }
  return true;
}

bool DecodeGif(const rt::Bytes& data, Raster& out) {
  Source source{&data};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
  if (!gif) {
    TraceLibraryMessage("giflib", GifErrorString(error));
    return false;
  }
  // A file whose later frames are damaged still gives its first one.
  const bool slurped = DGifSlurp(gif) == GIF_OK;
  if (!slurped) TraceLibraryMessage("giflib", GifErrorString(gif->Error));
  const bool ok = (slurped || gif->ImageCount > 1) && Paint(gif, out);
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace img
