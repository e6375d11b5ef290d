// A GDI+ Bitmap in the wrapper family: every image operation, plus creation,
// conversion, pixel access and rotation into a new bitmap.
#pragma once
#include <cstdint>
#include <optional>

#include "graphics/gdi_image.h"

constexpr int kPixelFormat24bppRgb = 0x21808;
constexpr int kPixelFormat32bppArgb = 0x26200A;

// What GdiBitmap::ApplyEffect needs of an effect object.
class GdiEffect {
 public:
  virtual ~GdiEffect() = default;
  virtual GdiHandle NativeEffect() const = 0;
  virtual bool WantsAuxData() const = 0;
  virtual void* AuxData() const = 0;
  virtual void SetAuxData(void* data, int size) = 0;
};

class GdiBitmap : public GdiImage {
 public:
  GdiBitmap() = default;
  ~GdiBitmap() override;

  void SetHandleLevel2(GdiHandle handle) override { bitmap_ = handle; }
  GdiHandle BitmapHandle() const { return bitmap_; }

  bool Dispose() override;
  bool LoadFromFile(const rt::Text& path, bool colourManaged = false) override;
  bool LoadFromFileW(const rt::Bytes& path, bool colourManaged = false) override;
  bool LoadFromBytes(const rt::Bytes& bytes, bool colourManaged = false) override;

  // Creating does not dispose a bitmap the object already holds.
  bool CreateFromScan0(int width, int height, int stride, int pixelFormat, void* pixels = nullptr);
  bool Create(int width, int height, int pixelFormat = kPixelFormat32bppArgb);
  bool CreateFromGraphics(int width, int height, const GdiObject& graphics);
  bool CreateFromGdiDib(const void* bitmapInfo, void* bits);
  bool CreateFromHBITMAP(gdiplus::HBITMAP bitmap, gdiplus::HPALETTE palette = nullptr);
  bool CreateFromHICON(gdiplus::HICON icon);
  // `name`: the address of a UTF-16 name, or an integer id.
  bool CreateFromResource(gdiplus::HINSTANCE module, std::uintptr_t name);
  gdiplus::HBITMAP GetHBITMAP(gdiplus::ARGB background = 0) const;
  gdiplus::HICON GetHICON() const;
  bool CloneArea(const GdiRectF& area, int pixelFormat, GdiBitmap& out) const;
  bool CloneAreaI(const GdiRect& area, int pixelFormat, GdiBitmap& out) const;
  bool LockBits(const GdiRect& area, std::uint32_t lockMode, int pixelFormat, BitmapDataRecord& data);
  bool UnlockBits(BitmapDataRecord& data);
  gdiplus::ARGB GetPixel(int x, int y) const;
  bool SetPixel(int x, int y, gdiplus::ARGB colour);
  bool SetResolution(float dpiX, float dpiY);
  bool ApplyEffect(GdiEffect& effect, const GdiRect* area = nullptr);
  // A new bitmap holding this one turned by `angle` degrees about the centre,
  // sized for the angle's whole degrees unless a size is given.
  bool RotateToNewBitmap(float angle, GdiBitmap& out, std::optional<gdiplus::ARGB> background = std::nullopt,
                         std::optional<int> interpolation = std::nullopt,
                         std::optional<GdiSizeF> size = std::nullopt) const;
  // The size of a width x height picture, one pixel smaller each way, turned
  // by `angle` whole degrees.
  static void GetRotatedSize(float width, float height, int angle, float& outWidth, float& outHeight);

 private:
  bool Created(gdiplus::Status status);

  GdiHandle bitmap_ = nullptr;
};
