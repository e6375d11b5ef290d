// GdiGraphics: creation, rendering settings, transforms, page, conversion,
// outline drawing and filling.
#include "graphics/gdi_graphics.h"

#include "platform/gdiplus/flat_graphics.h"
#include "platform/gdiplus/flat_image.h"

using namespace gdiplus;

namespace {

// Reads the native handle of another wrapper (pen, brush, matrix, path, region or image) so it can
// be passed straight to a flat call.
GdiHandle H(const GdiObject& object) { return object.GetNativeHandle(); }

}  // namespace

// Runs the shared teardown while this class's graphics_ level still exists.
GdiGraphics::~GdiGraphics() { Finalize(); }

// Every From creator ends here. The status is stored, whatever graphics_ holds becomes the
// object's handle, and the result is true only for kOk.
bool GdiGraphics::Created(Status status) {
  StoreGdipStatus(status);
  SetNativeHandle(graphics_);
  return status == kOk;
}

// Returns false without a flat call when no context is held. Otherwise the context is deleted and
// the handle cleared even when deletion reports an error.
bool GdiGraphics::Delete() {
  if (!graphics_) return false;
  Status status = StoreGdipStatus(GdipDeleteGraphics(graphics_));
  SetNativeHandle(nullptr);
  return status == kOk;
}

// The flush status is neither stored nor returned, so the last stored status stays as it was.
void GdiGraphics::Flush(int intention) { GdipFlush(graphics_, intention); }

bool GdiGraphics::FromHWND(HWND window, bool colourManaged) {
  // colourManaged selects the ICM variant of creation for the window.
  return Created(colourManaged ? GdipCreateFromHWNDICM(window, &graphics_) : GdipCreateFromHWND(window, &graphics_));
}

bool GdiGraphics::FromHDC(HDC dc, std::optional<HANDLE> device) {
  // With a device handle, the context is created for that device on dc through the second flat
  // variant. Without one, it is created for dc alone.
  return Created(device ? GdipCreateFromHDC2(dc, *device, &graphics_) : GdipCreateFromHDC(dc, &graphics_));
}

// The context draws into the image held by image, so that image must stay alive while the context
// is used.
bool GdiGraphics::FromImage(const GdiObject& image) { return Created(GdipGetImageGraphicsContext(H(image), &graphics_)); }

HDC GdiGraphics::GetDC() {
  // While this DC is held, GDI+ refuses other calls on this context. Each GetDC needs a ReleaseDC
  // with the same DC.
  return GdipValue<HDC>([&](HDC* dc) { return GdipGetDC(graphics_, dc); });
}

bool GdiGraphics::ReleaseDC(HDC dc) { return GdipOk(GdipReleaseDC(graphics_, dc)); }

// The rendering origin sets where dither and hatch patterns start.
bool GdiGraphics::GetRenderingOrigin(int& x, int& y) const { return GdipOk(GdipGetRenderingOrigin(graphics_, &x, &y)); }
bool GdiGraphics::SetRenderingOrigin(int x, int y) { return GdipOk(GdipSetRenderingOrigin(graphics_, x, y)); }
int GdiGraphics::GetCompositingMode() const {
  // Mode values are the GDI+ enumeration values passed as plain ints, and getters return what the
  // flat call wrote.
  return GdipValue<int>([&](int* v) { return GdipGetCompositingMode(graphics_, v); });
}
bool GdiGraphics::SetCompositingMode(int mode) { return GdipOk(GdipSetCompositingMode(graphics_, mode)); }
int GdiGraphics::GetCompositingQuality() const {
  return GdipValue<int>([&](int* v) { return GdipGetCompositingQuality(graphics_, v); });
}
bool GdiGraphics::SetCompositingQuality(int quality) { return GdipOk(GdipSetCompositingQuality(graphics_, quality)); }
bool GdiGraphics::SetTextRenderingHint(int hint) { return GdipOk(GdipSetTextRenderingHint(graphics_, hint)); }
int GdiGraphics::GetTextRenderingHint() const {
  return GdipValue<int>([&](int* v) { return GdipGetTextRenderingHint(graphics_, v); });
}
bool GdiGraphics::SetTextContrast(std::uint32_t contrast) { return GdipOk(GdipSetTextContrast(graphics_, contrast)); }
std::uint32_t GdiGraphics::GetTextContrast() const {
  return GdipValue<UINT>([&](UINT* v) { return GdipGetTextContrast(graphics_, v); });
}
bool GdiGraphics::SetInterpolationMode(int mode) { return GdipOk(GdipSetInterpolationMode(graphics_, mode)); }
int GdiGraphics::GetInterpolationMode() const {
  return GdipValue<int>([&](int* v) { return GdipGetInterpolationMode(graphics_, v); });
}
bool GdiGraphics::SetSmoothingMode(int mode) { return GdipOk(GdipSetSmoothingMode(graphics_, mode)); }
int GdiGraphics::GetSmoothingMode() const {
  return GdipValue<int>([&](int* v) { return GdipGetSmoothingMode(graphics_, v); });
}
bool GdiGraphics::SetPixelOffsetMode(int mode) { return GdipOk(GdipSetPixelOffsetMode(graphics_, mode)); }
int GdiGraphics::GetPixelOffsetMode() const {
  return GdipValue<int>([&](int* v) { return GdipGetPixelOffsetMode(graphics_, v); });
}

// The context takes its transform from the matrix wrapper's native matrix.
bool GdiGraphics::SetWorldTransform(const GdiObject& matrix) {
  return GdipOk(GdipSetWorldTransform(graphics_, H(matrix)));
}
// The wrapper is const because only its native matrix is filled with the context's transform.
bool GdiGraphics::GetWorldTransform(const GdiObject& matrix) const {
  return GdipOk(GdipGetWorldTransform(graphics_, H(matrix)));
}
bool GdiGraphics::ResetWorldTransform() { return GdipOk(GdipResetWorldTransform(graphics_)); }
// order 0 prepends, so the new matrix acts before the current transform. 1 appends it after.
bool GdiGraphics::MultiplyWorldTransform(const GdiObject& matrix, int order) {
  return GdipOk(GdipMultiplyWorldTransform(graphics_, H(matrix), order));
}
bool GdiGraphics::TranslateWorldTransform(float dx, float dy, int order) {
  return GdipOk(GdipTranslateWorldTransform(graphics_, dx, dy, order));
}
bool GdiGraphics::ScaleWorldTransform(float sx, float sy, int order) {
  return GdipOk(GdipScaleWorldTransform(graphics_, sx, sy, order));
}
bool GdiGraphics::RotateWorldTransform(float angle, int order) {
  return GdipOk(GdipRotateWorldTransform(graphics_, angle, order));
}

// About a centre: every step runs and the last one's status decides.
bool GdiGraphics::ScaleWorldTransformAt(float sx, float sy, const GdiPointF& centre, int order) {
  // The two translations come from CentreSteps, which is given order so the pair can suit it. The
  // statuses of the first two steps are stored but overwritten by the last step's.
  const auto [first, last] = CentreSteps(centre, order);
  StoreGdipStatus(GdipTranslateWorldTransform(graphics_, first.x, first.y, order));
  StoreGdipStatus(GdipScaleWorldTransform(graphics_, sx, sy, order));
  return GdipOk(GdipTranslateWorldTransform(graphics_, last.x, last.y, order));
}

bool GdiGraphics::RotateWorldTransformAt(float angle, const GdiPointF& centre, int order) {
  const auto [first, last] = CentreSteps(centre, order);
  // The rotation sits between the two translations. If it fails, both translations still run.
  StoreGdipStatus(GdipTranslateWorldTransform(graphics_, first.x, first.y, order));
  StoreGdipStatus(GdipRotateWorldTransform(graphics_, angle, order));
  return GdipOk(GdipTranslateWorldTransform(graphics_, last.x, last.y, order));
}

// Page unit and page scale govern how world units map to device pixels, together with the DPI
// below.
bool GdiGraphics::SetPageUnit(int unit) { return GdipOk(GdipSetPageUnit(graphics_, unit)); }
int GdiGraphics::GetPageUnit() const {
  return GdipValue<int>([&](int* v) { return GdipGetPageUnit(graphics_, v); });
}
bool GdiGraphics::SetPageScale(float scale) { return GdipOk(GdipSetPageScale(graphics_, scale)); }
float GdiGraphics::GetPageScale() const {
  return GdipValue<REAL>([&](REAL* v) { return GdipGetPageScale(graphics_, v); });
}
// The DPI of the device this context draws on.
float GdiGraphics::GetDpiX() const {
  return GdipValue<REAL>([&](REAL* v) { return GdipGetDpiX(graphics_, v); });
}
float GdiGraphics::GetDpiY() const {
  return GdipValue<REAL>([&](REAL* v) { return GdipGetDpiY(graphics_, v); });
}

bool GdiGraphics::TransformPoints(int destSpace, int srcSpace, std::vector<GdiPointF>& points) const {
  // The points are changed in place from srcSpace to destSpace coordinates. The vector's storage
  // and count go straight to the flat call, and an empty vector passes a count of 0.
  return GdipOk(GdipTransformPoints(graphics_, destSpace, srcSpace, ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::TransformPointsI(int destSpace, int srcSpace, std::vector<GdiPoint>& points) const {
  return GdipOk(GdipTransformPointsI(graphics_, destSpace, srcSpace, ArrayBlock(points), ArrayCount(points)));
}

ARGB GdiGraphics::GetNearestColor(ARGB& colour) const {
  // colour is both input and output. It is returned as the call left it, which on success is the
  // nearest colour the device can show.
  StoreGdipStatus(GdipGetNearestColor(graphics_, &colour));
  return colour;
}

bool GdiGraphics::DrawLine(const GdiObject& pen, float x1, float y1, float x2, float y2) {
  // Outline calls take the pen's native handle and report only whether the flat call succeeded.
  return GdipOk(GdipDrawLine(graphics_, H(pen), x1, y1, x2, y2));
}
bool GdiGraphics::DrawLineI(const GdiObject& pen, int x1, int y1, int x2, int y2) {
  return GdipOk(GdipDrawLineI(graphics_, H(pen), x1, y1, x2, y2));
}
bool GdiGraphics::DrawLines(const GdiObject& pen, const std::vector<GdiPointF>& points) {
  // Consecutive points are joined, so n points draw n-1 segments.
  return GdipOk(GdipDrawLines(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawLinesI(const GdiObject& pen, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipDrawLinesI(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawArc(const GdiObject& pen, float x, float y, float width, float height, float start, float sweep) {
  // start and sweep are in degrees, measured clockwise from the x axis.
  return GdipOk(GdipDrawArc(graphics_, H(pen), x, y, width, height, start, sweep));
}
bool GdiGraphics::DrawArcI(const GdiObject& pen, int x, int y, int width, int height, float start, float sweep) {
  return GdipOk(GdipDrawArcI(graphics_, H(pen), x, y, width, height, start, sweep));
}
bool GdiGraphics::DrawBezier(const GdiObject& pen, float x1, float y1, float x2, float y2, float x3, float y3,
                             float x4, float y4) {
  return GdipOk(GdipDrawBezier(graphics_, H(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}
bool GdiGraphics::DrawBezierI(const GdiObject& pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return GdipOk(GdipDrawBezierI(graphics_, H(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}
bool GdiGraphics::DrawBeziers(const GdiObject& pen, const std::vector<GdiPointF>& points) {
  // The points are one start point followed by three per segment, 3n+1 in all.
  return GdipOk(GdipDrawBeziers(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawBeziersI(const GdiObject& pen, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipDrawBeziersI(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawRectangle(const GdiObject& pen, float x, float y, float width, float height) {
  return GdipOk(GdipDrawRectangle(graphics_, H(pen), x, y, width, height));
}
bool GdiGraphics::DrawRectangleI(const GdiObject& pen, int x, int y, int width, int height) {
  return GdipOk(GdipDrawRectangleI(graphics_, H(pen), x, y, width, height));
}
bool GdiGraphics::DrawRectangles(const GdiObject& pen, const std::vector<GdiRectF>& rects) {
  return GdipOk(GdipDrawRectangles(graphics_, H(pen), ArrayBlock(rects), ArrayCount(rects)));
}
bool GdiGraphics::DrawRectanglesI(const GdiObject& pen, const std::vector<GdiRect>& rects) {
  return GdipOk(GdipDrawRectanglesI(graphics_, H(pen), ArrayBlock(rects), ArrayCount(rects)));
}
bool GdiGraphics::DrawEllipse(const GdiObject& pen, float x, float y, float width, float height) {
  return GdipOk(GdipDrawEllipse(graphics_, H(pen), x, y, width, height));
}
bool GdiGraphics::DrawEllipseI(const GdiObject& pen, int x, int y, int width, int height) {
  return GdipOk(GdipDrawEllipseI(graphics_, H(pen), x, y, width, height));
}
bool GdiGraphics::DrawPie(const GdiObject& pen, float x, float y, float width, float height, float start, float sweep) {
  // Like DrawArc, but with lines from both arc ends to the centre of the bounding rectangle.
  return GdipOk(GdipDrawPie(graphics_, H(pen), x, y, width, height, start, sweep));
}
bool GdiGraphics::DrawPieI(const GdiObject& pen, int x, int y, int width, int height, float start, float sweep) {
  return GdipOk(GdipDrawPieI(graphics_, H(pen), x, y, width, height, start, sweep));
}
bool GdiGraphics::DrawPolygon(const GdiObject& pen, const std::vector<GdiPointF>& points) {
  // The outline is closed from the last point back to the first.
  return GdipOk(GdipDrawPolygon(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawPolygonI(const GdiObject& pen, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipDrawPolygonI(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawPath(const GdiObject& pen, const GdiObject& path) {
  return GdipOk(GdipDrawPath(graphics_, H(pen), H(path)));
}
bool GdiGraphics::DrawCurve(const GdiObject& pen, const std::vector<GdiPointF>& points) {
  // Draws a cardinal spline through the points with the flat call's default tension.
  return GdipOk(GdipDrawCurve(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawCurveI(const GdiObject& pen, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipDrawCurveI(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawCurve2(const GdiObject& pen, const std::vector<GdiPointF>& points, float tension) {
  // A tension of 0 gives straight segments, and larger values bend the curve more.
  return GdipOk(GdipDrawCurve2(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), tension));
}
bool GdiGraphics::DrawCurve2I(const GdiObject& pen, const std::vector<GdiPoint>& points, float tension) {
  return GdipOk(GdipDrawCurve2I(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), tension));
}
bool GdiGraphics::DrawCurve3(const GdiObject& pen, const std::vector<GdiPointF>& points, int offset, int segments,
                             float tension) {
  // offset is the index of the point where drawing starts and segments is how many are drawn. All
  // the points still shape the curve.
  return GdipOk(GdipDrawCurve3(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), offset, segments, tension));
}
bool GdiGraphics::DrawCurve3I(const GdiObject& pen, const std::vector<GdiPoint>& points, int offset, int segments,
                              float tension) {
  return GdipOk(GdipDrawCurve3I(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), offset, segments, tension));
}
bool GdiGraphics::DrawClosedCurve(const GdiObject& pen, const std::vector<GdiPointF>& points) {
  // The spline also runs from the last point back to the first.
  return GdipOk(GdipDrawClosedCurve(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawClosedCurveI(const GdiObject& pen, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipDrawClosedCurveI(graphics_, H(pen), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::DrawClosedCurve2(const GdiObject& pen, const std::vector<GdiPointF>& points, float tension) {
  return GdipOk(GdipDrawClosedCurve2(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), tension));
}
bool GdiGraphics::DrawClosedCurve2I(const GdiObject& pen, const std::vector<GdiPoint>& points, float tension) {
  return GdipOk(GdipDrawClosedCurve2I(graphics_, H(pen), ArrayBlock(points), ArrayCount(points), tension));
}

// Fills the whole drawing surface with colour.
bool GdiGraphics::Clear(ARGB colour) { return GdipOk(GdipGraphicsClear(graphics_, colour)); }
bool GdiGraphics::FillRectangle(const GdiObject& brush, float x, float y, float width, float height) {
  return GdipOk(GdipFillRectangle(graphics_, H(brush), x, y, width, height));
}
bool GdiGraphics::FillRectangleRect(const GdiObject& brush, const GdiRectF& rect) {
  // Unpacks the rect into the same flat call FillRectangle uses.
  return GdipOk(GdipFillRectangle(graphics_, H(brush), rect.x, rect.y, rect.width, rect.height));
}
bool GdiGraphics::FillRectangleI(const GdiObject& brush, int x, int y, int width, int height) {
  return GdipOk(GdipFillRectangleI(graphics_, H(brush), x, y, width, height));
}
bool GdiGraphics::FillRectangles(const GdiObject& brush, const std::vector<GdiRectF>& rects) {
  return GdipOk(GdipFillRectangles(graphics_, H(brush), ArrayBlock(rects), ArrayCount(rects)));
}
bool GdiGraphics::FillRectanglesI(const GdiObject& brush, const std::vector<GdiRect>& rects) {
  return GdipOk(GdipFillRectanglesI(graphics_, H(brush), ArrayBlock(rects), ArrayCount(rects)));
}
bool GdiGraphics::FillPolygon(const GdiObject& brush, const std::vector<GdiPointF>& points, int fillMode) {
  // fillMode picks the GDI+ fill mode, alternate (0) or winding (1), which decides whether
  // overlapping parts are filled.
  return GdipOk(GdipFillPolygon(graphics_, H(brush), ArrayBlock(points), ArrayCount(points), fillMode));
}
bool GdiGraphics::FillPolygonI(const GdiObject& brush, const std::vector<GdiPoint>& points, int fillMode) {
  return GdipOk(GdipFillPolygonI(graphics_, H(brush), ArrayBlock(points), ArrayCount(points), fillMode));
}
bool GdiGraphics::FillEllipse(const GdiObject& brush, float x, float y, float width, float height) {
  return GdipOk(GdipFillEllipse(graphics_, H(brush), x, y, width, height));
}
bool GdiGraphics::FillEllipseI(const GdiObject& brush, int x, int y, int width, int height) {
  return GdipOk(GdipFillEllipseI(graphics_, H(brush), x, y, width, height));
}
bool GdiGraphics::FillPie(const GdiObject& brush, float x, float y, float width, float height, float start,
                          float sweep) {
  return GdipOk(GdipFillPie(graphics_, H(brush), x, y, width, height, start, sweep));
}
bool GdiGraphics::FillPieI(const GdiObject& brush, int x, int y, int width, int height, float start, float sweep) {
  return GdipOk(GdipFillPieI(graphics_, H(brush), x, y, width, height, start, sweep));
}
bool GdiGraphics::FillPath(const GdiObject& brush, const GdiObject& path) {
  return GdipOk(GdipFillPath(graphics_, H(brush), H(path)));
}
bool GdiGraphics::FillClosedCurve(const GdiObject& brush, const std::vector<GdiPointF>& points) {
  // Uses the flat call's own tension and fill mode. The 2 variants take both as arguments.
  return GdipOk(GdipFillClosedCurve(graphics_, H(brush), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::FillClosedCurve2(const GdiObject& brush, const std::vector<GdiPointF>& points, float tension,
                                   int fillMode) {
  return GdipOk(GdipFillClosedCurve2(graphics_, H(brush), ArrayBlock(points), ArrayCount(points), tension, fillMode));
}
bool GdiGraphics::FillClosedCurveI(const GdiObject& brush, const std::vector<GdiPoint>& points) {
  return GdipOk(GdipFillClosedCurveI(graphics_, H(brush), ArrayBlock(points), ArrayCount(points)));
}
bool GdiGraphics::FillClosedCurve2I(const GdiObject& brush, const std::vector<GdiPoint>& points, float tension,
                                    int fillMode) {
  return GdipOk(GdipFillClosedCurve2I(graphics_, H(brush), ArrayBlock(points), ArrayCount(points), tension, fillMode));
}
bool GdiGraphics::FillRegion(const GdiObject& brush, const GdiObject& region) {
  // Fills the region with the brush through their native handles.
  return GdipOk(GdipFillRegion(graphics_, H(brush), H(region)));
}
