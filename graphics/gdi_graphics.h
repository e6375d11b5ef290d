// A GDI+ drawing surface in the wrapper family. Object arguments (pens,
// brushes, images, fonts, formats, paths, matrices, attributes, regions) pass
// their native handle; arrays of records pass their elements and count.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/types.h"
#include "graphics/gdi_image.h"
#include "graphics/gdi_object.h"
#include "graphics/gdi_records.h"

// A forward declaration is enough because this header only names GdiRegion inside vectors of
// unique_ptr passed by reference. The content source includes the full type where regions are
// built.
class GdiRegion;

// Holds one GDI+ graphics handle in graphics_ and hands it, first, to the matching flat-API call
// for every operation. Each status is turned into a bool, a plain value or a state token. Pens,
// brushes, images and the other argument objects only lend their native handles for the call, and
// this class keeps none of them. Only MeasureCharacterRanges creates new wrapper objects.
class GdiGraphics : public GdiObject {
 public:
  GdiGraphics() = default;
  // Deletes the surface it still holds.
  ~GdiGraphics() override;

  // Assigning a handle overwrites graphics_ without deleting the surface held before, so an
  // earlier surface must be released elsewhere. The same handle is then passed on to
  // SetHandleLevel2, which does nothing in this class.
  void SetHandleLevel1(GdiHandle handle) override {
    graphics_ = handle;
    SetHandleLevel2(handle);
  }
  void SetHandleLevel2(GdiHandle) {}
  // Returns the raw handle without giving it up; this object still deletes it when it is
  // destroyed.
  GdiHandle GraphicsHandle() const { return graphics_; }

  // Creation and device context. A create does not delete a surface the
  // object already holds.
  bool Delete();
  // Leaves LastGdipStatus as it was.
  void Flush(int intention = 0);
  // When colourManaged is true, GDI+ applies colour adjustment to the window's output.
  bool FromHWND(gdiplus::HWND window, bool colourManaged = false);
  bool FromHDC(gdiplus::HDC dc, std::optional<gdiplus::HANDLE> device = std::nullopt);
  bool FromImage(const GdiObject& image);
  // While the DC from GetDC is out, GDI+ rejects other calls on this surface. It has to be handed
  // back through ReleaseDC before drawing resumes.
  gdiplus::HDC GetDC();
  bool ReleaseDC(gdiplus::HDC dc);

  // Rendering settings.
  bool GetRenderingOrigin(int& x, int& y) const;
  // The rendering origin is the point dither patterns and hatch brushes are aligned to. Moving it
  // by (4, 4) shifts a hatch pattern by four device pixels each way.
  bool SetRenderingOrigin(int x, int y);
  int GetCompositingMode() const;
  bool SetCompositingMode(int mode);
  int GetCompositingQuality() const;
  bool SetCompositingQuality(int quality);
  bool SetTextRenderingHint(int hint);
  int GetTextRenderingHint() const;
  // GDI+ accepts text contrast values from 0 to 12 only.
  bool SetTextContrast(std::uint32_t contrast);
  std::uint32_t GetTextContrast() const;
  bool SetInterpolationMode(int mode);
  int GetInterpolationMode() const;
  bool SetSmoothingMode(int mode);
  int GetSmoothingMode() const;
  bool SetPixelOffsetMode(int mode);
  int GetPixelOffsetMode() const;

  // World transform; an order is 0 (prepend) or 1 (append).
  bool SetWorldTransform(const GdiObject& matrix);
  bool GetWorldTransform(const GdiObject& matrix) const;
  // Resetting restores the identity matrix, undoing every earlier multiply, translate, scale and
  // rotate.
  bool ResetWorldTransform();
  bool MultiplyWorldTransform(const GdiObject& matrix, int order = 0);
  bool TranslateWorldTransform(float dx, float dy, int order = 0);
  bool ScaleWorldTransform(float sx, float sy, int order = 0);
  // The At forms use centre as the fixed point instead of the origin. A scale of 2 about (10, 10)
  // leaves (10, 10) in place and moves (20, 10) to (30, 10).
  bool ScaleWorldTransformAt(float sx, float sy, const GdiPointF& centre, int order = 0);
  bool RotateWorldTransform(float angle, int order = 0);
  bool RotateWorldTransformAt(float angle, const GdiPointF& centre, int order = 0);

  // Page and resolution.
  bool SetPageUnit(int unit);
  int GetPageUnit() const;
  // The scale multiplies the page unit. Unit 6 with scale 2 makes one coordinate unit equal two
  // millimetres.
  bool SetPageScale(float scale);
  float GetPageScale() const;
  float GetDpiX() const;
  float GetDpiY() const;

  // Coordinate conversion, in place.
  bool TransformPoints(int destSpace, int srcSpace, std::vector<GdiPointF>& points) const;
  bool TransformPointsI(int destSpace, int srcSpace, std::vector<GdiPoint>& points) const;

  // The nearest colour the surface shows; `colour` is changed too.
  gdiplus::ARGB GetNearestColor(gdiplus::ARGB& colour) const;

  // Outline drawing.
  bool DrawLine(const GdiObject& pen, float x1, float y1, float x2, float y2);
  bool DrawLineI(const GdiObject& pen, int x1, int y1, int x2, int y2);
  bool DrawLines(const GdiObject& pen, const std::vector<GdiPointF>& points);
  bool DrawLinesI(const GdiObject& pen, const std::vector<GdiPoint>& points);
  bool DrawArc(const GdiObject& pen, float x, float y, float width, float height, float start, float sweep);
  bool DrawArcI(const GdiObject& pen, int x, int y, int width, int height, float start, float sweep);
  bool DrawBezier(const GdiObject& pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  bool DrawBezierI(const GdiObject& pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  bool DrawBeziers(const GdiObject& pen, const std::vector<GdiPointF>& points);
  bool DrawBeziersI(const GdiObject& pen, const std::vector<GdiPoint>& points);
  bool DrawRectangle(const GdiObject& pen, float x, float y, float width, float height);
  bool DrawRectangleI(const GdiObject& pen, int x, int y, int width, int height);
  bool DrawRectangles(const GdiObject& pen, const std::vector<GdiRectF>& rects);
  bool DrawRectanglesI(const GdiObject& pen, const std::vector<GdiRect>& rects);
  bool DrawEllipse(const GdiObject& pen, float x, float y, float width, float height);
  bool DrawEllipseI(const GdiObject& pen, int x, int y, int width, int height);
  bool DrawPie(const GdiObject& pen, float x, float y, float width, float height, float start, float sweep);
  bool DrawPieI(const GdiObject& pen, int x, int y, int width, int height, float start, float sweep);
  bool DrawPolygon(const GdiObject& pen, const std::vector<GdiPointF>& points);
  bool DrawPolygonI(const GdiObject& pen, const std::vector<GdiPoint>& points);
  bool DrawPath(const GdiObject& pen, const GdiObject& path);
  bool DrawCurve(const GdiObject& pen, const std::vector<GdiPointF>& points);
  bool DrawCurveI(const GdiObject& pen, const std::vector<GdiPoint>& points);
  bool DrawCurve2(const GdiObject& pen, const std::vector<GdiPointF>& points, float tension);
  bool DrawCurve2I(const GdiObject& pen, const std::vector<GdiPoint>& points, float tension);
  // offset is the index of the first point drawn and segments is how many spans follow it. With
  // five points, offset 1 and segments 2, the curve runs through points 1 to 3, and its neighbours
  // still shape the ends.
  bool DrawCurve3(const GdiObject& pen, const std::vector<GdiPointF>& points, int offset, int segments, float tension);
  bool DrawCurve3I(const GdiObject& pen, const std::vector<GdiPoint>& points, int offset, int segments, float tension);
  bool DrawClosedCurve(const GdiObject& pen, const std::vector<GdiPointF>& points);
  bool DrawClosedCurveI(const GdiObject& pen, const std::vector<GdiPoint>& points);
  // A tension of 0 gives straight segments; larger values bend the curve more between points.
  bool DrawClosedCurve2(const GdiObject& pen, const std::vector<GdiPointF>& points, float tension);
  bool DrawClosedCurve2I(const GdiObject& pen, const std::vector<GdiPoint>& points, float tension);

  // Filling.
  bool Clear(gdiplus::ARGB colour = 0);
  bool FillRectangle(const GdiObject& brush, float x, float y, float width, float height);
  bool FillRectangleRect(const GdiObject& brush, const GdiRectF& rect);
  bool FillRectangleI(const GdiObject& brush, int x, int y, int width, int height);
  bool FillRectangles(const GdiObject& brush, const std::vector<GdiRectF>& rects);
  bool FillRectanglesI(const GdiObject& brush, const std::vector<GdiRect>& rects);
  // fillMode 0 is alternate and 1 is winding. A five-pointed star drawn in one stroke has a hollow
  // centre under 0 and a filled one under 1.
  bool FillPolygon(const GdiObject& brush, const std::vector<GdiPointF>& points, int fillMode = 0);
  bool FillPolygonI(const GdiObject& brush, const std::vector<GdiPoint>& points, int fillMode = 0);
  bool FillEllipse(const GdiObject& brush, float x, float y, float width, float height);
  bool FillEllipseI(const GdiObject& brush, int x, int y, int width, int height);
  bool FillPie(const GdiObject& brush, float x, float y, float width, float height, float start, float sweep);
  bool FillPieI(const GdiObject& brush, int x, int y, int width, int height, float start, float sweep);
  bool FillPath(const GdiObject& brush, const GdiObject& path);
  bool FillClosedCurve(const GdiObject& brush, const std::vector<GdiPointF>& points);
  bool FillClosedCurve2(const GdiObject& brush, const std::vector<GdiPointF>& points, float tension, int fillMode = 0);
  bool FillClosedCurveI(const GdiObject& brush, const std::vector<GdiPoint>& points);
  bool FillClosedCurve2I(const GdiObject& brush, const std::vector<GdiPoint>& points, float tension, int fillMode = 0);
  bool FillRegion(const GdiObject& brush, const GdiObject& region);

  // Text. The W forms take UTF-16 bytes ending in a zero unit.
  bool DrawString(const rt::Text& text, const GdiObject& font, const GdiObject& brush, const GdiRectF& layout,
                  const GdiObject& format);
  bool DrawStringW(const rt::Bytes& text, const GdiObject& font, const GdiObject& brush, const GdiRectF& layout,
                   const GdiObject& format);
  bool MeasureString(const rt::Text& text, const GdiObject& font, const GdiRectF& layout, const GdiObject& format,
                     GdiRectF& box) const;
  bool MeasureStringW(const rt::Bytes& text, const GdiObject& font, const GdiRectF& layout, const GdiObject& format,
                      GdiRectF& box) const;
  // On success `regions` is replaced by `count` new regions, one per range.
  bool MeasureCharacterRanges(const rt::Text& text, const GdiObject& font, const GdiRectF& layout,
                              const GdiObject& format, int count, std::vector<std::unique_ptr<GdiRegion>>& regions) const;
  bool MeasureCharacterRangesW(const rt::Bytes& text, const GdiObject& font, const GdiRectF& layout,
                               const GdiObject& format, int count,
                               std::vector<std::unique_ptr<GdiRegion>>& regions) const;
  // `flags` defaults to 1 (character-map look-up).
  bool DrawDriverString(const rt::Text& text, const GdiObject& font, const GdiObject& brush,
                        const std::vector<GdiPointF>& positions, std::optional<int> flags, const GdiObject& matrix);
  bool DrawDriverStringW(const rt::Bytes& text, const GdiObject& font, const GdiObject& brush,
                         const std::vector<GdiPointF>& positions, std::optional<int> flags, const GdiObject& matrix);

  // Images; a unit defaults to 2 (pixel).
  bool DrawImage(const GdiObject& image, float x, float y);
  bool DrawImageI(const GdiObject& image, int x, int y);
  bool DrawCachedBitmap(const GdiObject& cached, float x, float y);
  // The whole image, scaled into the rectangle.
  bool DrawImageRect(const GdiImage& image, float x, float y, float width, float height, int unit = 2);
  // Both forms take GdiImage rather than GdiObject because the source size comes from its GetWidth
  // and GetHeight.
  bool DrawImageRectI(const GdiImage& image, int x, int y, int width, int height, int unit = 2);
  // Into the parallelogram of its upper-left, upper-right and lower-left corners.
  bool DrawImagePoints(const GdiObject& image, float x1, float y1, float x2, float y2, float x3, float y3);
  bool DrawImagePointsI(const GdiObject& image, int x1, int y1, int x2, int y2, int x3, int y3);
  // The source rectangle is read in unit and drawn with its upper-left corner at (x, y) without
  // scaling to any target size.
  bool DrawImagePointRect(const GdiObject& image, float x, float y, float srcX, float srcY, float srcWidth,
                          float srcHeight, int unit = 2);
  bool DrawImagePointRectI(const GdiObject& image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight,
                           int unit = 2);
  // The source rectangle is stretched onto the destination rectangle, and attributes supply the
  // image attributes used while drawing.
  bool DrawImageRectRect(const GdiObject& image, float x, float y, float width, float height, float srcX, float srcY,
                         float srcWidth, float srcHeight, std::optional<int> unit, const GdiObject& attributes);
  bool DrawImageRectRectI(const GdiObject& image, int x, int y, int width, int height, int srcX, int srcY,
                          int srcWidth, int srcHeight, std::optional<int> unit, const GdiObject& attributes);
  bool DrawImagePointsRect(const GdiObject& image, float x1, float y1, float x2, float y2, float x3, float y3,
                           float srcX, float srcY, float srcWidth, float srcHeight, std::optional<int> unit,
                           const GdiObject& attributes);
  bool DrawImagePointsRectI(const GdiObject& image, int x1, int y1, int x2, int y2, int x3, int y3, int srcX,
                            int srcY, int srcWidth, int srcHeight, std::optional<int> unit,
                            const GdiObject& attributes);

  // Metafiles: each record goes to `callback` with `data`.
  bool EnumerateMetafileDestPoint(const GdiObject& metafile, const GdiPointF& dest,
                                  gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  bool EnumerateMetafileDestPointI(const GdiObject& metafile, const GdiPoint& dest,
                                   gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  bool EnumerateMetafileDestPoints(const GdiObject& metafile, const std::vector<GdiPointF>& dests,
                                   gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  bool EnumerateMetafileDestPointsI(const GdiObject& metafile, const std::vector<GdiPoint>& dests,
                                    gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  bool EnumerateMetafileDestRect(const GdiObject& metafile, const GdiRectF& dest,
                                 gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  bool EnumerateMetafileDestRectI(const GdiObject& metafile, const GdiRect& dest,
                                  gdiplus::EnumerateMetafileProc callback, void* data, const GdiObject& attributes);
  // src, measured in srcUnit, picks which part of the metafile is played into the destination.
  bool EnumerateMetafileSrcRectDestPoint(const GdiObject& metafile, const GdiPointF& dest, const GdiRectF& src,
                                         int srcUnit, gdiplus::EnumerateMetafileProc callback, void* data,
                                         const GdiObject& attributes);
  bool EnumerateMetafileSrcRectDestPointI(const GdiObject& metafile, const GdiPoint& dest, const GdiRect& src,
                                          int srcUnit, gdiplus::EnumerateMetafileProc callback, void* data,
                                          const GdiObject& attributes);
  bool EnumerateMetafileSrcRectDestPoints(const GdiObject& metafile, const std::vector<GdiPointF>& dests,
                                          const GdiRectF& src, int srcUnit, gdiplus::EnumerateMetafileProc callback,
                                          void* data, const GdiObject& attributes);
  bool EnumerateMetafileSrcRectDestPointsI(const GdiObject& metafile, const std::vector<GdiPoint>& dests,
                                           const GdiRect& src, int srcUnit, gdiplus::EnumerateMetafileProc callback,
                                           void* data, const GdiObject& attributes);
  bool EnumerateMetafileSrcRectDestRect(const GdiObject& metafile, const GdiRectF& dest, const GdiRectF& src,
                                        int srcUnit, gdiplus::EnumerateMetafileProc callback, void* data,
                                        const GdiObject& attributes);
  bool EnumerateMetafileSrcRectDestRectI(const GdiObject& metafile, const GdiRect& dest, const GdiRect& src,
                                         int srcUnit, gdiplus::EnumerateMetafileProc callback, void* data,
                                         const GdiObject& attributes);

  // Clipping; a mode is a CombineMode, 0 (replace) by default.
  bool SetClipGraphics(const GdiObject& other, int mode = 0);
  // Modes follow CombineMode order: 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5
  // complement.
  bool SetClipPath(const GdiObject& path, int mode = 0);
  bool SetClipRect(float x, float y, float width, float height, int mode = 0);
  bool SetClipRectI(int x, int y, int width, int height, int mode = 0);
  bool SetClipRegion(const GdiObject& region, int mode = 0);
  bool SetClipHrgn(gdiplus::HRGN region, int mode = 0);
  bool ResetClip();
  bool TranslateClip(float dx, float dy);
  bool TranslateClipI(int dx, int dy);
  // The region argument is const only as a wrapper; GDI+ overwrites the native region behind it
  // with the current clip.
  bool GetClip(const GdiObject& region) const;
  GdiRectF GetClipBounds() const;
  GdiRect GetClipBoundsI() const;
  // The visible clip is the clip intersected with the part of the window or device that can
  // actually be drawn on.
  GdiRectF GetVisibleClipBounds() const;
  GdiRect GetVisibleClipBoundsI() const;
  bool IsClipEmpty() const;
  bool IsVisibleClipEmpty() const;
  bool IsVisiblePoint(float x, float y) const;
  bool IsVisiblePointI(int x, int y) const;
  bool IsVisibleRect(float x, float y, float width, float height) const;
  bool IsVisibleRectI(int x, int y, int width, int height) const;

  // States, containers and comment.
  std::uint32_t Save();
  bool Restore(std::uint32_t state);
  // The src rectangle, measured in unit, is mapped onto dest for everything drawn until the
  // matching EndContainer.
  std::uint32_t BeginContainer(const GdiRectF& dest, const GdiRectF& src, int unit = 0);
  std::uint32_t BeginContainerI(const GdiRect& dest, const GdiRect& src, int unit = 0);
  std::uint32_t BeginContainer2();
  bool EndContainer(std::uint32_t container);
  bool AddComment(const rt::Bytes& data);

 private:
  // The release path runs through Delete, so any cleanup added there also applies when the object
  // is finalized.
  void Finalize() { Delete(); }
  bool Created(gdiplus::Status status);

  // Null until a handle is set, for example through SetHandleLevel1. Every method passes it as the
  // surface argument.
  GdiHandle graphics_ = nullptr;
};
