// GdiGraphics: text, images, metafiles, clipping, states and containers.
#include "platform/gdiplus/flat_graphics.h"
#include "platform/gdiplus/flat_region.h"
#include "graphics/gdi_graphics.h"
#include "graphics/gdi_region.h"
#include "graphics/gdi_text.h"

using namespace gdiplus;

namespace {

// Only reads the wrapper's native handle, so the wrapper must stay alive for the length of the
// call that uses it.
GdiHandle H(const GdiObject& object) { return object.GetNativeHandle(); }

}  // namespace

// The text is converted once with GdiTextToUtf16 and passed to DrawStringW, so both forms share
// one call and one status path.
bool GdiGraphics::DrawString(const rt::Text& text, const GdiObject& font, const GdiObject& brush,
                             const GdiRectF& layout, const GdiObject& format) {
  return DrawStringW(GdiTextToUtf16(text), font, brush, layout, format);
}

// GdipDrawString takes the format before the brush, the reverse of this method's parameters.
// Passing them in method order would hand a brush to GDI+ where it reads a format. The length is
// in UTF-16 units from Utf16Length.
bool GdiGraphics::DrawStringW(const rt::Bytes& text, const GdiObject& font, const GdiObject& brush,
                              const GdiRectF& layout, const GdiObject& format) {
  return GdipOk(
      GdipDrawString(graphics_, Utf16Data(text), Utf16Length(text), H(font), &layout, H(format), H(brush)));
}

// The plain-text form converts and forwards to MeasureStringW, like DrawString.
bool GdiGraphics::MeasureString(const rt::Text& text, const GdiObject& font, const GdiRectF& layout,
                                const GdiObject& format, GdiRectF& box) const {
  return MeasureStringW(GdiTextToUtf16(text), font, layout, format, box);
}

// The last two GdipMeasureString outputs, the count of code points fitted and of lines filled, are
// passed null so GDI+ does not report them. Only box receives the measured rectangle.
bool GdiGraphics::MeasureStringW(const rt::Bytes& text, const GdiObject& font, const GdiRectF& layout,
                                 const GdiObject& format, GdiRectF& box) const {
  return GdipOk(GdipMeasureString(graphics_, Utf16Data(text), Utf16Length(text), H(font), &layout, H(format), &box,
                                  nullptr, nullptr));
}

bool GdiGraphics::MeasureCharacterRanges(const rt::Text& text, const GdiObject& font, const GdiRectF& layout,
                                         const GdiObject& format, int count,
                                         std::vector<std::unique_ptr<GdiRegion>>& regions) const {
  return MeasureCharacterRangesW(GdiTextToUtf16(text), font, layout, format, count, regions);
}

// GDI+ fills one region per character range set on format and creates none itself. Each region is
// made beforehand, and count should match the format's range count.
bool GdiGraphics::MeasureCharacterRangesW(const rt::Bytes& text, const GdiObject& font, const GdiRectF& layout,
                                          const GdiObject& format, int count,
                                          std::vector<std::unique_ptr<GdiRegion>>& regions) const {
  // A count of zero or less fails before anything is created, and the status is stored as
  // kInvalidParameter. Count 0 returns false with regions untouched.
  if (count < 1) {
    StoreGdipStatus(kInvalidParameter);
    return false;
  }
  // One null slot per range. The size_t cast only ever sees count of 1 or more, so it cannot wrap
  // a negative number. The nulls let abandon tell created slots from empty ones.
  std::vector<GpRegion*> handles(static_cast<std::size_t>(count), nullptr);
  // Regions made before a failure belong to no object, so they go here.
  auto abandon = [&] {
    // Null slots are skipped, so a failure while creating the third region deletes just the first
    // two.
    for (GpRegion* region : handles) {
      if (region) GdipDeleteRegion(region);
    }
    return false;
  };
  // Each handle is filled in place by reference, so handles[i] holds the region GDI+ will write
  // range i into.
  for (auto& handle : handles) {
    if (!GdipOk(GdipCreateRegion(&handle))) return abandon();
  }
  // After a failed measurement all count regions are deleted, and regions still holds whatever it
  // held before the call.
  if (!GdipOk(GdipMeasureCharacterRanges(graphics_, Utf16Data(text), Utf16Length(text), H(font), &layout, H(format),
                                         count, handles.data()))) {
    return abandon();
  }
  // Old entries are dropped only after success, so a failing call never empties the caller's
  // vector. Clearing destroys the earlier GdiRegion objects.
  regions.clear();
  // Each handle goes to a new GdiRegion in range order, and none is deleted here after this point.
  // With count 3, regions ends with three entries matching ranges 0, 1 and 2.
  for (GpRegion* handle : handles) {
    regions.push_back(std::make_unique<GdiRegion>());
    regions.back()->SetNativeHandle(handle);
  }
  return true;
}

bool GdiGraphics::DrawDriverString(const rt::Text& text, const GdiObject& font, const GdiObject& brush,
                                   const std::vector<GdiPointF>& positions, std::optional<int> flags,
                                   const GdiObject& matrix) {
  return DrawDriverStringW(GdiTextToUtf16(text), font, brush, positions, flags, matrix);
}

// An empty flags becomes 1 via value_or. Positions are passed without a count, so GDI+ reads one
// position per UTF-16 unit of text unless flags include 4 (realized advance), when only the first
// is read.
bool GdiGraphics::DrawDriverStringW(const rt::Bytes& text, const GdiObject& font, const GdiObject& brush,
                                    const std::vector<GdiPointF>& positions, std::optional<int> flags,
                                    const GdiObject& matrix) {
  return GdipOk(GdipDrawDriverString(graphics_, Utf16Data(text), Utf16Length(text), H(font), H(brush),
                                     ArrayBlock(positions), flags.value_or(1), H(matrix)));
}

bool GdiGraphics::DrawImage(const GdiObject& image, float x, float y) {
  return GdipOk(GdipDrawImage(graphics_, H(image), x, y));
}
bool GdiGraphics::DrawImageI(const GdiObject& image, int x, int y) {
  return GdipOk(GdipDrawImageI(graphics_, H(image), x, y));
}
// The float position is converted with static_cast, which truncates toward zero: 10.7 becomes 10
// and -2.5 becomes -2.
bool GdiGraphics::DrawCachedBitmap(const GdiObject& cached, float x, float y) {
  return GdipOk(GdipDrawCachedBitmap(graphics_, H(cached), static_cast<int>(x), static_cast<int>(y)));
}

// The source rectangle spans the whole image, from (0, 0) to the reported width and height, read
// in unit. A 200 by 100 image drawn into 50 by 50 is scaled by 0.25 across and 0.5 down. The null
// arguments mean no image attributes and no abort callback.
bool GdiGraphics::DrawImageRect(const GdiImage& image, float x, float y, float width, float height, int unit) {
  const auto w = static_cast<float>(image.GetWidth()), h = static_cast<float>(image.GetHeight());
  return GdipOk(GdipDrawImageRectRect(graphics_, H(image), x, y, width, height, 0, 0, w, h, unit, nullptr, nullptr,
                                      nullptr));
}

// Same as the float form, with the reported size cast to int for the integer call.
bool GdiGraphics::DrawImageRectI(const GdiImage& image, int x, int y, int width, int height, int unit) {
  const auto w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
  return GdipOk(GdipDrawImageRectRectI(graphics_, H(image), x, y, width, height, 0, 0, w, h, unit, nullptr, nullptr,
                                       nullptr));
}

// GDI+ places the fourth corner at p2 + p3 - p1. The points (0,0), (100,0), (0,50) give an upright
// 100 by 50 rectangle, while (0,0), (100,20), (0,50) skew it and put the fourth corner at
// (100,70).
bool GdiGraphics::DrawImagePoints(const GdiObject& image, float x1, float y1, float x2, float y2, float x3, float y3) {
  const GdiPointF points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  return GdipOk(GdipDrawImagePoints(graphics_, H(image), points, 3));
}

bool GdiGraphics::DrawImagePointsI(const GdiObject& image, int x1, int y1, int x2, int y2, int x3, int y3) {
  const GdiPoint points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  return GdipOk(GdipDrawImagePointsI(graphics_, H(image), points, 3));
}

bool GdiGraphics::DrawImagePointRect(const GdiObject& image, float x, float y, float srcX, float srcY, float srcWidth,
                                     float srcHeight, int unit) {
  return GdipOk(GdipDrawImagePointRect(graphics_, H(image), x, y, srcX, srcY, srcWidth, srcHeight, unit));
}

bool GdiGraphics::DrawImagePointRectI(const GdiObject& image, int x, int y, int srcX, int srcY, int srcWidth,
                                      int srcHeight, int unit) {
  return GdipOk(GdipDrawImagePointRectI(graphics_, H(image), x, y, srcX, srcY, srcWidth, srcHeight, unit));
}

// An empty unit becomes 2, pixel, through value_or. The callback and its data are null, so drawing
// cannot be aborted part way.
bool GdiGraphics::DrawImageRectRect(const GdiObject& image, float x, float y, float width, float height, float srcX,
                                    float srcY, float srcWidth, float srcHeight, std::optional<int> unit,
                                    const GdiObject& attributes) {
  return GdipOk(GdipDrawImageRectRect(graphics_, H(image), x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                                      unit.value_or(2), H(attributes), nullptr, nullptr));
}

bool GdiGraphics::DrawImageRectRectI(const GdiObject& image, int x, int y, int width, int height, int srcX, int srcY,
                                     int srcWidth, int srcHeight, std::optional<int> unit,
                                     const GdiObject& attributes) {
  return GdipOk(GdipDrawImageRectRectI(graphics_, H(image), x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                                       unit.value_or(2), H(attributes), nullptr, nullptr));
}

// Combines the parallelogram of DrawImagePoints with a source rectangle, so only that part of the
// image is mapped onto the three corners.
bool GdiGraphics::DrawImagePointsRect(const GdiObject& image, float x1, float y1, float x2, float y2, float x3,
                                      float y3, float srcX, float srcY, float srcWidth, float srcHeight,
                                      std::optional<int> unit, const GdiObject& attributes) {
  const GdiPointF points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  return GdipOk(GdipDrawImagePointsRect(graphics_, H(image), points, 3, srcX, srcY, srcWidth, srcHeight,
                                        unit.value_or(2), H(attributes), nullptr, nullptr));
}

bool GdiGraphics::DrawImagePointsRectI(const GdiObject& image, int x1, int y1, int x2, int y2, int x3, int y3,
                                       int srcX, int srcY, int srcWidth, int srcHeight, std::optional<int> unit,
                                       const GdiObject& attributes) {
  const GdiPoint points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  return GdipOk(GdipDrawImagePointsRectI(graphics_, H(image), points, 3, srcX, srcY, srcWidth, srcHeight,
                                         unit.value_or(2), H(attributes), nullptr, nullptr));
}

// GDI+ calls callback once per record, passing data unchanged each time. A callback returning
// false stops the enumeration.
bool GdiGraphics::EnumerateMetafileDestPoint(const GdiObject& metafile, const GdiPointF& dest,
                                             EnumerateMetafileProc callback, void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestPoint(graphics_, H(metafile), &dest, callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileDestPointI(const GdiObject& metafile, const GdiPoint& dest,
                                              EnumerateMetafileProc callback, void* data,
                                              const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestPointI(graphics_, H(metafile), &dest, callback, data, H(attributes)));
}
// The points go as block and count. GDI+ treats them as the three corners of a parallelogram, in
// the same order as DrawImagePoints.
bool GdiGraphics::EnumerateMetafileDestPoints(const GdiObject& metafile, const std::vector<GdiPointF>& dests,
                                              EnumerateMetafileProc callback, void* data,
                                              const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestPoints(graphics_, H(metafile), ArrayBlock(dests), ArrayCount(dests),
                                                callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileDestPointsI(const GdiObject& metafile, const std::vector<GdiPoint>& dests,
                                               EnumerateMetafileProc callback, void* data,
                                               const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestPointsI(graphics_, H(metafile), ArrayBlock(dests), ArrayCount(dests),
                                                 callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileDestRect(const GdiObject& metafile, const GdiRectF& dest,
                                            EnumerateMetafileProc callback, void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestRect(graphics_, H(metafile), &dest, callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileDestRectI(const GdiObject& metafile, const GdiRect& dest,
                                             EnumerateMetafileProc callback, void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileDestRectI(graphics_, H(metafile), &dest, callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestPoint(const GdiObject& metafile, const GdiPointF& dest,
                                                    const GdiRectF& src, int srcUnit, EnumerateMetafileProc callback,
                                                    void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestPoint(graphics_, H(metafile), &dest, &src, srcUnit, callback, data,
                                                      H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestPointI(const GdiObject& metafile, const GdiPoint& dest,
                                                     const GdiRect& src, int srcUnit, EnumerateMetafileProc callback,
                                                     void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestPointI(graphics_, H(metafile), &dest, &src, srcUnit, callback, data,
                                                       H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestPoints(const GdiObject& metafile, const std::vector<GdiPointF>& dests,
                                                     const GdiRectF& src, int srcUnit, EnumerateMetafileProc callback,
                                                     void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestPoints(graphics_, H(metafile), ArrayBlock(dests), ArrayCount(dests),
                                                       &src, srcUnit, callback, data, H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestPointsI(const GdiObject& metafile, const std::vector<GdiPoint>& dests,
                                                      const GdiRect& src, int srcUnit, EnumerateMetafileProc callback,
                                                      void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestPointsI(graphics_, H(metafile), ArrayBlock(dests),
                                                        ArrayCount(dests), &src, srcUnit, callback, data,
                                                        H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestRect(const GdiObject& metafile, const GdiRectF& dest,
                                                   const GdiRectF& src, int srcUnit, EnumerateMetafileProc callback,
                                                   void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestRect(graphics_, H(metafile), &dest, &src, srcUnit, callback, data,
                                                     H(attributes)));
}
bool GdiGraphics::EnumerateMetafileSrcRectDestRectI(const GdiObject& metafile, const GdiRect& dest,
                                                    const GdiRect& src, int srcUnit, EnumerateMetafileProc callback,
                                                    void* data, const GdiObject& attributes) {
  return GdipOk(GdipEnumerateMetafileSrcRectDestRectI(graphics_, H(metafile), &dest, &src, srcUnit, callback, data,
                                                      H(attributes)));
}

// With mode 1, an existing clip from 0 to 100 combined with the other surface's clip from 50 to
// 150 leaves 50 to 100.
bool GdiGraphics::SetClipGraphics(const GdiObject& other, int mode) {
  return GdipOk(GdipSetClipGraphics(graphics_, H(other), mode));
}
bool GdiGraphics::SetClipPath(const GdiObject& path, int mode) {
  return GdipOk(GdipSetClipPath(graphics_, H(path), mode));
}
bool GdiGraphics::SetClipRect(float x, float y, float width, float height, int mode) {
  return GdipOk(GdipSetClipRect(graphics_, x, y, width, height, mode));
}
bool GdiGraphics::SetClipRectI(int x, int y, int width, int height, int mode) {
  return GdipOk(GdipSetClipRectI(graphics_, x, y, width, height, mode));
}
bool GdiGraphics::SetClipRegion(const GdiObject& region, int mode) {
  return GdipOk(GdipSetClipRegion(graphics_, H(region), mode));
}
bool GdiGraphics::SetClipHrgn(HRGN region, int mode) { return GdipOk(GdipSetClipHrgn(graphics_, region, mode)); }
bool GdiGraphics::ResetClip() { return GdipOk(GdipResetClip(graphics_)); }
// The shift is applied in world units to the current clip region.
bool GdiGraphics::TranslateClip(float dx, float dy) { return GdipOk(GdipTranslateClip(graphics_, dx, dy)); }
bool GdiGraphics::TranslateClipI(int dx, int dy) { return GdipOk(GdipTranslateClipI(graphics_, dx, dy)); }
// GDI+ writes the current clip into the region passed in, replacing what that region held.
bool GdiGraphics::GetClip(const GdiObject& region) const { return GdipOk(GdipGetClip(graphics_, H(region))); }
// The bounds are reported in world coordinates, so they change along with the world transform.
GdiRectF GdiGraphics::GetClipBounds() const {
  return GdipValue<GdiRectF>([&](GdiRectF* r) { return GdipGetClipBounds(graphics_, r); });
}
GdiRect GdiGraphics::GetClipBoundsI() const {
  return GdipValue<GdiRect>([&](GdiRect* r) { return GdipGetClipBoundsI(graphics_, r); });
}
GdiRectF GdiGraphics::GetVisibleClipBounds() const {
  return GdipValue<GdiRectF>([&](GdiRectF* r) { return GdipGetVisibleClipBounds(graphics_, r); });
}
GdiRect GdiGraphics::GetVisibleClipBoundsI() const {
  return GdipValue<GdiRect>([&](GdiRect* r) { return GdipGetVisibleClipBoundsI(graphics_, r); });
}
bool GdiGraphics::IsClipEmpty() const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsClipEmpty(graphics_, yes); });
}
bool GdiGraphics::IsVisibleClipEmpty() const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleClipEmpty(graphics_, yes); });
}
// The point goes through the world transform and is then tested against the visible clip.
bool GdiGraphics::IsVisiblePoint(float x, float y) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisiblePoint(graphics_, x, y, yes); });
}
bool GdiGraphics::IsVisiblePointI(int x, int y) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisiblePointI(graphics_, x, y, yes); });
}
bool GdiGraphics::IsVisibleRect(float x, float y, float width, float height) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRect(graphics_, x, y, width, height, yes); });
}
bool GdiGraphics::IsVisibleRectI(int x, int y, int width, int height) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRectI(graphics_, x, y, width, height, yes); });
}

// After s1 = Save() and s2 = Save(), Restore(s1) also discards s2, so restoring s2 afterwards no
// longer works.
std::uint32_t GdiGraphics::Save() {
  return GdipValue<UINT>([&](UINT* state) { return GdipSaveGraphics(graphics_, state); });
}
bool GdiGraphics::Restore(std::uint32_t state) { return GdipOk(GdipRestoreGraphics(graphics_, state)); }
// Drawing inside the container is mapped from src to dest. A src of 0,0,100,100 onto a dest of
// 0,0,200,200 doubles every size. The token returned closes it in EndContainer, which also
// restores the state from before the container.
std::uint32_t GdiGraphics::BeginContainer(const GdiRectF& dest, const GdiRectF& src, int unit) {
  return GdipValue<UINT>([&](UINT* c) { return GdipBeginContainer(graphics_, &dest, &src, unit, c); });
}
std::uint32_t GdiGraphics::BeginContainerI(const GdiRect& dest, const GdiRect& src, int unit) {
  return GdipValue<UINT>([&](UINT* c) { return GdipBeginContainerI(graphics_, &dest, &src, unit, c); });
}
// Opens a container with no extra mapping; it still isolates later state changes until
// EndContainer.
std::uint32_t GdiGraphics::BeginContainer2() {
  return GdipValue<UINT>([&](UINT* c) { return GdipBeginContainer2(graphics_, c); });
}
bool GdiGraphics::EndContainer(std::uint32_t container) { return GdipOk(GdipEndContainer(graphics_, container)); }
// The byte count is the data's size, cast to UINT for the call.
bool GdiGraphics::AddComment(const rt::Bytes& data) {
  return GdipOk(GdipComment(graphics_, static_cast<UINT>(data.size()), ArrayBlock(data)));
}
