/*
 * Wraps a GDI+ bitmap handle held in bitmap_. Each creator passes &bitmap_ to a flat GDI+ call and
 * then goes through Created, which stores the status and makes the handle the object's own.
 * Queries and edits pass bitmap_ back and report success through GdipOk or the stored status.
 * Dispose ends the handle and releases the stream LoadFromBytes may have opened. RotateToNewBitmap
 * builds a second native bitmap, draws this one into it under a rotation matrix and hands it to
 * another GdiBitmap, with GetRotatedSize giving its default size.
 */
#include "graphics/gdi_bitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/flat_brush.h"
#include "platform/gdiplus/flat_graphics.h"
#include "platform/gdiplus/flat_image.h"
#include "platform/gdiplus/image_stream.h"

using namespace gdiplus;

GdiBitmap::~GdiBitmap() { Finalize(); }

// Every creator ends here. The status is kept for later queries, and whatever the flat call left
// in bitmap_ becomes the object's handle. The result is true only for kOk.
bool GdiBitmap::Created(Status status) {
  StoreGdipStatus(status);
  SetNativeHandle(bitmap_);
  return status == kOk;
}

// Returns false without a flat call when no bitmap is held. The stream is released before the
// image is disposed. The handle is cleared even when disposal reports an error.
bool GdiBitmap::Dispose() {
  if (!bitmap_) return false;
  SourceStream().Release();
  Status status = GdipDisposeImage(bitmap_);
  StoreGdipStatus(status);
  SetNativeHandle(nullptr);
  return status == kOk;
}

bool GdiBitmap::LoadFromFile(const rt::Text& path, bool colourManaged) {
  // The text path is turned into UTF-16 bytes so both load routes share LoadFromFileW.
  return LoadFromFileW(GdiTextToUtf16(path), colourManaged);
}

bool GdiBitmap::LoadFromFileW(const rt::Bytes& path, bool colourManaged) {
  const WCHAR* file = Utf16Data(path);
  // colourManaged selects the ICM variant, which applies the colour profile embedded in the file.
  return Created(colourManaged ? GdipCreateBitmapFromFileICM(file, &bitmap_) : GdipCreateBitmapFromFile(file, &bitmap_));
}

bool GdiBitmap::LoadFromBytes(const rt::Bytes& bytes, bool colourManaged) {
  // The stream stays in SourceStream after this call, because a stream-backed GDI+ bitmap may read
  // it later. Dispose releases it.
  Stream* stream = SourceStream().Create(bytes);
  return Created(colourManaged ? GdipCreateBitmapFromStreamICM(stream, &bitmap_)
                               : GdipCreateBitmapFromStream(stream, &bitmap_));
}

bool GdiBitmap::CreateFromScan0(int width, int height, int stride, int pixelFormat, void* pixels) {
  return Created(GdipCreateBitmapFromScan0(width, height, stride, pixelFormat, pixels, &bitmap_));
}

bool GdiBitmap::Create(int width, int height, int pixelFormat) {
  // A stride of 0 with null pixels lets GDI+ allocate the pixel memory itself.
  return CreateFromScan0(width, height, 0, pixelFormat, nullptr);
}

bool GdiBitmap::CreateFromGraphics(int width, int height, const GdiObject& graphics) {
  return Created(GdipCreateBitmapFromGraphics(width, height, graphics.GetNativeHandle(), &bitmap_));
}

bool GdiBitmap::CreateFromGdiDib(const void* bitmapInfo, void* bits) {
  return Created(GdipCreateBitmapFromGdiDib(bitmapInfo, bits, &bitmap_));
}

bool GdiBitmap::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette) {
  return Created(GdipCreateBitmapFromHBITMAP(bitmap, palette, &bitmap_));
}

bool GdiBitmap::CreateFromHICON(HICON icon) { return Created(GdipCreateBitmapFromHICON(icon, &bitmap_)); }

bool GdiBitmap::CreateFromResource(HINSTANCE module, std::uintptr_t name) {
  return Created(GdipCreateBitmapFromResource(module, reinterpret_cast<const WCHAR*>(name), &bitmap_));
}

HBITMAP GdiBitmap::GetHBITMAP(ARGB background) const {
  HBITMAP result = nullptr;
  // The result is null when conversion fails, and the stored status tells why. background is the
  // colour given to transparent pixels. The caller owns the returned GDI bitmap.
  StoreGdipStatus(GdipCreateHBITMAPFromBitmap(bitmap_, &result, background));
  return result;
}

HICON GdiBitmap::GetHICON() const {
  HICON result = nullptr;
  StoreGdipStatus(GdipCreateHICONFromBitmap(bitmap_, &result));
  return result;
}

bool GdiBitmap::CloneArea(const GdiRectF& area, int pixelFormat, GdiBitmap& out) const {
  GpBitmap* clone = nullptr;
  Status status = StoreGdipStatus(
      GdipCloneBitmapArea(area.x, area.y, area.width, area.height, pixelFormat, bitmap_, &clone));
  // out takes the clone's handle whatever the status. It stays null unless the call filled it, and
  // out's earlier bitmap is not disposed.
  out.SetNativeHandle(clone);
  return status == kOk;
}

bool GdiBitmap::CloneAreaI(const GdiRect& area, int pixelFormat, GdiBitmap& out) const {
  GpBitmap* clone = nullptr;
  Status status = StoreGdipStatus(
      GdipCloneBitmapAreaI(area.x, area.y, area.width, area.height, pixelFormat, bitmap_, &clone));
  out.SetNativeHandle(clone);
  return status == kOk;
}

bool GdiBitmap::LockBits(const GdiRect& area, std::uint32_t lockMode, int pixelFormat, BitmapDataRecord& data) {
  // A successful LockBits must be matched by UnlockBits with the same data record before the
  // bitmap is used in other ways.
  return GdipOk(GdipBitmapLockBits(bitmap_, &area, lockMode, pixelFormat, &data));
}

bool GdiBitmap::UnlockBits(BitmapDataRecord& data) { return GdipOk(GdipBitmapUnlockBits(bitmap_, &data)); }

ARGB GdiBitmap::GetPixel(int x, int y) const {
  // A failed read returns 0. Only the stored status tells this apart from a transparent black
  // pixel.
  ARGB colour = 0;
  StoreGdipStatus(GdipBitmapGetPixel(bitmap_, x, y, &colour));
  return colour;
}

bool GdiBitmap::SetPixel(int x, int y, ARGB colour) { return GdipOk(GdipBitmapSetPixel(bitmap_, x, y, colour)); }

bool GdiBitmap::SetResolution(float dpiX, float dpiY) { return GdipOk(GdipBitmapSetResolution(bitmap_, dpiX, dpiY)); }

bool GdiBitmap::ApplyEffect(GdiEffect& effect, const GdiRect* area) {
  // Data of an earlier application was allocated by GDI+.
  if (void* old = effect.AuxData()) GdipFree(old);
  // The area is copied to a local and passed only when given. A null area applies the effect to
  // the whole bitmap.
  GdiRect rect = area ? *area : GdiRect{};
  void* data = nullptr;
  int size = 0;
  Status status = StoreGdipStatus(GdipBitmapApplyEffect(bitmap_, effect.NativeEffect(), area ? &rect : nullptr,
                                                        effect.WantsAuxData() ? 1 : 0, &data, &size));
  // The effect always receives the returned pointer and size, null and 0 when none came back. The
  // next call's GdipFree therefore sees only memory GDI+ allocated.
  effect.SetAuxData(data, size);
  return status == kOk;
}

bool GdiBitmap::RotateToNewBitmap(float angle, GdiBitmap& out, std::optional<ARGB> background,
                                  std::optional<int> interpolation, std::optional<GdiSizeF> size) const {
  UINT w = 0, h = 0;
  GdipGetImageWidth(bitmap_, &w);
  GdipGetImageHeight(bitmap_, &h);
  GdiSizeF target{};
  if (size) {
    target = *size;
  } else {
    // The angle is cut to whole degrees for sizing, so 30.7 is sized as 30.
    GetRotatedSize(static_cast<float>(w), static_cast<float>(h), static_cast<int>(angle), target.width, target.height);
  }
  const float tw = target.width, th = target.height;

  GpBitmap* rotated = nullptr;
  // The size is cut to int, and 32bpp ARGB leaves the corners the source does not cover
  // transparent unless a background is given.
  if (!GdipOk(GdipCreateBitmapFromScan0(static_cast<int>(tw), static_cast<int>(th), 0, kPixelFormat32bppArgb,
                                        nullptr, &rotated))) {
    return false;
  }
  REAL dpiX = 0, dpiY = 0;
  GdipGetImageHorizontalResolution(bitmap_, &dpiX);
  GdipGetImageVerticalResolution(bitmap_, &dpiY);
  // The source's resolution is copied so that DrawImage does not rescale the source for a DPI
  // difference.
  GdipBitmapSetResolution(rotated, dpiX, dpiY);

  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(rotated, &graphics) != kOk) {
    GdipDisposeImage(rotated);
    return false;
  }
  // Used only for failures after the graphics context exists, releasing both the bitmap and the
  // context.
  auto abandon = [&] {
    GdipDisposeImage(rotated);
    GdipDeleteGraphics(graphics);
    return false;
  };
  if (background) {
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(*background, &brush) != kOk) return abandon();
    GdipFillRectangle(graphics, brush, 0, 0, tw, th);
    GdipDeleteBrush(brush);
  }
  if (interpolation) GdipSetInterpolationMode(graphics, *interpolation);
  GpMatrix* matrix = nullptr;
  if (GdipCreateMatrix(&matrix) != kOk) return abandon();
  // The source, centred in the new bitmap, turns about the new centre.
  GdipTranslateMatrix(matrix, tw / 2, th / 2, 0);
  GdipRotateMatrix(matrix, angle, 0);
  GdipTranslateMatrix(matrix, -tw / 2, -th / 2, 0);
  // With order 0 each step is prepended, so this last translation acts first on the source. It
  // moves the w x h source so its centre lands on (tw/2, th/2). For example, a 10x4 source placed
  // into 3x9 shifts by (-3.5, 2.5).
  GdipTranslateMatrix(matrix, (tw - static_cast<float>(w)) / 2, (th - static_cast<float>(h)) / 2, 0);
  GdipSetWorldTransform(graphics, matrix);
  Status drawn = StoreGdipStatus(GdipDrawImage(graphics, bitmap_, 0, 0));
  GdipResetWorldTransform(graphics);
  GdipDeleteMatrix(matrix);
  GdipDeleteGraphics(graphics);
  // out takes the new bitmap whatever the draw status, and its earlier bitmap is not disposed.
  out.SetNativeHandle(rotated);
  return drawn == kOk;
}

// The corners come from (width-1)/2 and (height-1)/2, so each side comes out one pixel smaller.
// They are rotated, and the extent is the larger span between opposite corners (0 and 3, or 1 and
// 2). For 10x4 at 90 degrees, hw=4.5 and hh=1.5, the x values are 1.5, 1.5, -1.5, -1.5 and the y
// values are 4.5, -4.5, 4.5, -4.5, giving 3x9. At 0 degrees the same input gives 9x3.
void GdiBitmap::GetRotatedSize(float width, float height, int angle, float& outWidth, float& outHeight) {
  const float a = static_cast<float>(angle * 3.1415926535 / 180);
  const double s = std::sin(a), c = std::cos(a);
  const double hw = (width - 1.0) / 2, hh = (height - 1.0) / 2;
  const double corners[4][2] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
  double x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = corners[i][0] * c + corners[i][1] * s;
    y[i] = -corners[i][0] * s + corners[i][1] * c;
  }
  outWidth = static_cast<float>(std::max(std::fabs(x[3] - x[0]), std::fabs(x[2] - x[1])));
  outHeight = static_cast<float>(std::max(std::fabs(y[3] - y[0]), std::fabs(y[2] - y[1])));
}
