#include "skins/skin_background.h"

#include <cstring>

#include "platform/imaging/image.h"
#include "platform/runtime/window.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"

namespace {

constexpr int kSampleSide = 25;
constexpr int kBand = 50;
constexpr int kSmoothingHighSpeed = 1;
constexpr int kInterpolationHighQuality = 2;
constexpr int kUnitPixel = 2;

// One fade band: a gradient from `from` (colour1) to `to` (colour2) filling
// the rectangle, its brush released before the next band's is made.
void FadeBand(GdiGraphics& graphics, GdiPointF from, std::uint32_t colour1, GdiPointF to,
              std::uint32_t colour2, float x, float y, float width, float height) {
  GdiLineBrush brush;
  brush.Create(from, to, colour1, colour2);
  graphics.FillRectangle(brush, x, y, width, height);
  brush.Delete();
}

}  // namespace

// A picture past the bound for shown pictures is composed from a copy scaled
// down (a large JPEG) or, when it cannot be, as no picture: a black ground.
void ComposeSkinBackground(const rt::Bytes& picture) {
  const rt::Bytes bounded = img::WithinShownBound(picture);
  const std::uint32_t colour = AverageColor(bounded);
  const rt::Unit page("MainWindow", "选择夹EX_主体");
  const int width = static_cast<int>(page.Number(rt::Prop::Width));
  const int height = static_cast<int>(page.Number(rt::Prop::Height));
  page.SetPicture(FitPictureToBox(width, height, bounded, colour));
}

std::uint32_t AverageColor(const rt::Bytes& picture) {
  img::Image image;
  image.DecodeFromBin(picture, img::kUnknown);
  image.Resample(kSampleSide, kSampleSide, img::kResampleNearest);
  std::uint32_t red = 0, green = 0, blue = 0;
  for (int x = 0; x < kSampleSide; ++x) {
    for (int y = 0; y < kSampleSide; ++y) {
      const std::uint32_t colour = img::RGBQUADtoRGB(image.GetPixelColor(x, y, false));
      red += colour & 0xFF;
      green += colour >> 8 & 0xFF;
      blue += colour >> 16 & 0xFF;
    }
  }
  constexpr std::uint32_t kCount = kSampleSide * kSampleSide;
  image.Destroy();
  return red / kCount | (green / kCount) << 8 | (blue / kCount) << 16;
}

rt::Bytes FitPictureToBox(int width, int height, const rt::Bytes& picture, std::int64_t fill,
                          const std::optional<rt::Bytes>& backdrop, bool wide) {
  GdiImage image, backdropImage;
  GdiBitmap bitmap;
  GdiGraphics graphics;
  GdiSolidBrush ground;
  image.LoadFromBytes(picture);
  if (backdrop) backdropImage.LoadFromBytes(*backdrop);
  const std::uint32_t w = image.GetWidth(), h = image.GetHeight();

  bitmap.Create(width, height, wide ? kPixelFormat32bppArgb : kPixelFormat24bppRgb);
  graphics.FromImage(bitmap);
  graphics.SetSmoothingMode(kSmoothingHighSpeed);
  graphics.SetInterpolationMode(kInterpolationHighQuality);
  if (fill != -1) {
    ground.Create(ColorToArgb(fill));
    graphics.FillRectangle(ground, 0, 0, static_cast<float>(width), static_cast<float>(height));
  }

  // A picture that fits keeps its size; a larger one is scaled by its own
  // orientation, not the box's: wider than tall takes the box's width (and may
  // overflow its height), otherwise its height.
  int nw, nh;
  if (w <= static_cast<std::uint32_t>(width) && h <= static_cast<std::uint32_t>(height)) {
    nw = static_cast<int>(w);
    nh = static_cast<int>(h);
  } else if (static_cast<double>(w) / h - 1.0 > 0.0000001) {
    nw = width;
    nh = static_cast<int>(static_cast<double>(width) * h / w);
  } else {
    nh = height;
    nw = static_cast<int>(static_cast<double>(height) * w / h);
  }
  const int x = static_cast<int>((width - nw) / 2.0);
  const int y = static_cast<int>((height - nh) / 2.0);

  if (backdrop) graphics.DrawImageRect(backdropImage, 0, 0, static_cast<float>(width), static_cast<float>(height));
  graphics.DrawImageRect(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(nw),
                         static_cast<float>(nh), kUnitPixel);

  // Each gradient starts one pixel outside the picture, so its outermost line
  // is almost the ground colour and the 50th line inward nearly untouched.
  const std::uint32_t opaque = ColorToArgb(fill), clear = ColorToArgb(fill, 0);
  auto f = [](int v) { return static_cast<float>(v); };
  if (x != 0) {
    FadeBand(graphics, MakePointRecord(f(x - 1), f(y)), opaque, MakePointRecord(f(x + kBand), f(y)), clear,
             f(x), f(y), f(kBand), f(nh));
    FadeBand(graphics, MakePointRecord(f(x + nw - kBand - 1), f(y)), clear, MakePointRecord(f(x + nw), f(y)),
             opaque, f(x + nw - kBand), f(y), f(kBand), f(nh));
  }
  if (y != 0) {
    FadeBand(graphics, MakePointRecord(f(x), f(y - 1)), opaque, MakePointRecord(f(x), f(y + kBand)), clear,
             f(x), f(y), f(nw), f(kBand));
    FadeBand(graphics, MakePointRecord(f(x), f(y + nh - kBand - 1)), clear, MakePointRecord(f(x), f(y + nh)),
             opaque, f(x), f(y + nh - kBand), f(nw), f(kBand));
  }

  rt::Bytes encoded = bitmap.SaveToBytes(wide ? kPngFormat : kBmpFormat);
  graphics.Delete();
  image.Dispose();
  bitmap.Dispose();
  ground.Delete();
  return encoded;
}

std::uint32_t ColorToArgb(std::int64_t colour, std::uint8_t alpha) {
  std::uint8_t bytes[4];
  const std::uint32_t value = static_cast<std::uint32_t>(colour);
  std::memcpy(bytes, &value, 4);
  std::swap(bytes[0], bytes[2]);
  bytes[3] = alpha;
  std::uint32_t argb;
  std::memcpy(&argb, bytes, 4);
  return argb;
}

GdiPointF MakePointRecord(float x, float y) { return GdiPointF{x, y}; }
