/*
 * Creates and drives one GDI+ linear-gradient brush whose handle is held in gradient_. Each
 * creation variant passes its result through Created, which records the status and publishes the
 * handle, and each passes the same kTile wrap argument. Setters return the GdipOk result of one
 * call. Most getters use GdipValue, while the blend getters read a count first and size the output
 * vectors to it. The transform members apply matrix objects by their native handles.
 */
#include "platform/gdiplus/flat_brush.h"
#include "graphics/gdi_brush.h"

using namespace gdiplus;

namespace {
// This is the wrap-mode argument every creation passes; SetWrapMode can change it afterwards.
constexpr int kTile = 0;
}

// The handle is published whatever the status, so a failed creation publishes whatever GDI+ left
// in gradient_.
bool GdiLineBrush::Created(Status status) {
  StoreGdipStatus(status);
  SetNativeHandle(gradient_);
  return status == kOk;
}

bool GdiLineBrush::Create(const GdiPointF& point1, const GdiPointF& point2, ARGB colour1, ARGB colour2) {
  return Created(GdipCreateLineBrush(&point1, &point2, colour1, colour2, kTile, &gradient_));
}
bool GdiLineBrush::CreateI(const GdiPoint& point1, const GdiPoint& point2, ARGB colour1, ARGB colour2) {
  return Created(GdipCreateLineBrushI(&point1, &point2, colour1, colour2, kTile, &gradient_));
}
bool GdiLineBrush::CreateFromRect(const GdiRectF& rect, ARGB colour1, ARGB colour2, int mode) {
  return Created(GdipCreateLineBrushFromRect(&rect, colour1, colour2, mode, kTile, &gradient_));
}
bool GdiLineBrush::CreateFromRectI(const GdiRect& rect, ARGB colour1, ARGB colour2, int mode) {
  return Created(GdipCreateLineBrushFromRectI(&rect, colour1, colour2, mode, kTile, &gradient_));
}
bool GdiLineBrush::CreateFromRectWithAngle(const GdiRectF& rect, ARGB colour1, ARGB colour2, float angle,
                                           bool scalable) {
  return Created(
      GdipCreateLineBrushFromRectWithAngle(&rect, colour1, colour2, angle, scalable ? 1 : 0, kTile, &gradient_));
}
bool GdiLineBrush::CreateFromRectWithAngleI(const GdiRect& rect, ARGB colour1, ARGB colour2, float angle,
                                            bool scalable) {
  return Created(
      GdipCreateLineBrushFromRectWithAngleI(&rect, colour1, colour2, angle, scalable ? 1 : 0, kTile, &gradient_));
}

bool GdiLineBrush::GetLineColors(ARGB& colour1, ARGB& colour2) const {
  ARGB colours[2] = {0, 0};
  Status status = StoreGdipStatus(GdipGetLineColors(gradient_, colours));
  colour1 = colours[0];
  colour2 = colours[1];
  return status == kOk;
}
bool GdiLineBrush::SetLineColors(ARGB colour1, ARGB colour2) {
  return GdipOk(GdipSetLineColors(gradient_, colour1, colour2));
}
GdiRectF GdiLineBrush::GetLineRect() const {
  return GdipValue<GdiRectF>([&](GdiRectF* r) { return GdipGetLineRect(gradient_, r); });
}
GdiRect GdiLineBrush::GetLineRectI() const {
  return GdipValue<GdiRect>([&](GdiRect* r) { return GdipGetLineRectI(gradient_, r); });
}
bool GdiLineBrush::SetGammaCorrection(bool on) { return GdipOk(GdipSetLineGammaCorrection(gradient_, on ? 1 : 0)); }
// The BOOL from GDI+ is returned as an int rather than converted to bool.
int GdiLineBrush::GetGammaCorrection() const {
  return GdipValue<BOOL>([&](BOOL* on) { return GdipGetLineGammaCorrection(gradient_, on); });
}

bool GdiLineBrush::SetBlend(const std::vector<float>& factors, const std::vector<float>& positions) {
  // Too few positions fail without calling GDI+. For example, three factors with two positions
  // fail; extra positions are ignored because the count passed is that of the factors.
  if (positions.size() < factors.size()) return GdipOk(kInvalidParameter);
  return GdipOk(GdipSetLineBlend(gradient_, ArrayBlock(factors), ArrayBlock(positions), ArrayCount(factors)));
}
int GdiLineBrush::GetBlendCount() const {
  return GdipValue<int>([&](int* n) { return GdipGetLineBlendCount(gradient_, n); });
}
int GdiLineBrush::GetBlend(std::vector<float>& factors, std::vector<float>& positions) const {
  int count = 0;
  // If the count cannot be read, 0 is returned and both vectors are left untouched.
  if (!GdipOk(GdipGetLineBlendCount(gradient_, &count))) return 0;
  factors.assign(static_cast<std::size_t>(count), 0);
  positions.assign(static_cast<std::size_t>(count), 0);
  // The count is returned even if reading the blend fails; the status is only recorded.
  StoreGdipStatus(GdipGetLineBlend(gradient_, ArrayBlock(factors), ArrayBlock(positions), count));
  return count;
}
bool GdiLineBrush::SetPresetBlend(const std::vector<ARGB>& colours, const std::vector<float>& positions) {
  // Colours and positions are paired by index, so positions must be at least as many as the
  // colours.
  if (positions.size() < colours.size()) return GdipOk(kInvalidParameter);
  return GdipOk(GdipSetLinePresetBlend(gradient_, ArrayBlock(colours), ArrayBlock(positions), ArrayCount(colours)));
}
int GdiLineBrush::GetPresetBlendCount() const {
  return GdipValue<int>([&](int* n) { return GdipGetLinePresetBlendCount(gradient_, n); });
}
int GdiLineBrush::GetPresetBlend(std::vector<ARGB>& colours, std::vector<float>& positions) const {
  int count = 0;
  // This follows the same count-first pattern as GetBlend; a failed count leaves both vectors
  // untouched.
  if (!GdipOk(GdipGetLinePresetBlendCount(gradient_, &count))) return 0;
  colours.assign(static_cast<std::size_t>(count), 0);
  positions.assign(static_cast<std::size_t>(count), 0);
  StoreGdipStatus(GdipGetLinePresetBlend(gradient_, ArrayBlock(colours), ArrayBlock(positions), count));
  return count;
}
bool GdiLineBrush::SetSigmaBlend(float focus, float scale) {
  return GdipOk(GdipSetLineSigmaBlend(gradient_, focus, scale));
}
bool GdiLineBrush::SetLinearBlend(float focus, float scale) {
  return GdipOk(GdipSetLineLinearBlend(gradient_, focus, scale));
}
int GdiLineBrush::GetWrapMode() const {
  return GdipValue<int>([&](int* mode) { return GdipGetLineWrapMode(gradient_, mode); });
}
bool GdiLineBrush::SetWrapMode(int mode) { return GdipOk(GdipSetLineWrapMode(gradient_, mode)); }

bool GdiLineBrush::GetTransform(const GdiObject& matrix) const {
  // GDI+ writes the brush's transform into the matrix passed in, even though it is taken by const
  // reference.
  return GdipOk(GdipGetLineTransform(gradient_, matrix.GetNativeHandle()));
}
bool GdiLineBrush::SetTransform(const GdiObject& matrix) {
  return GdipOk(GdipSetLineTransform(gradient_, matrix.GetNativeHandle()));
}
bool GdiLineBrush::ResetTransform() { return GdipOk(GdipResetLineTransform(gradient_)); }
bool GdiLineBrush::MultiplyTransform(const GdiObject& matrix, int order) {
  return GdipOk(GdipMultiplyLineTransform(gradient_, matrix.GetNativeHandle(), order));
}
bool GdiLineBrush::TranslateTransform(float dx, float dy, int order) {
  return GdipOk(GdipTranslateLineTransform(gradient_, dx, dy, order));
}
bool GdiLineBrush::ScaleTransform(float sx, float sy, int order) {
  return GdipOk(GdipScaleLineTransform(gradient_, sx, sy, order));
}
bool GdiLineBrush::RotateTransform(float angle, int order) {
  return GdipOk(GdipRotateLineTransform(gradient_, angle, order));
}

// About a centre, as the drawing surface's twins: every step runs and the
// last one's status decides.
bool GdiLineBrush::ScaleTransformAt(float sx, float sy, const GdiPointF& centre, int order) {
  // The two offsets come from CentreSteps for this order. A failure in the first two calls is
  // recorded but not returned.
  const auto [first, last] = CentreSteps(centre, order);
  StoreGdipStatus(GdipTranslateLineTransform(gradient_, first.x, first.y, order));
  StoreGdipStatus(GdipScaleLineTransform(gradient_, sx, sy, order));
  return GdipOk(GdipTranslateLineTransform(gradient_, last.x, last.y, order));
}
bool GdiLineBrush::RotateTransformAt(float angle, const GdiPointF& centre, int order) {
  const auto [first, last] = CentreSteps(centre, order);
  // The rotation runs between two translations, so it turns about centre rather than the origin.
  StoreGdipStatus(GdipTranslateLineTransform(gradient_, first.x, first.y, order));
  StoreGdipStatus(GdipRotateLineTransform(gradient_, angle, order));
  return GdipOk(GdipTranslateLineTransform(gradient_, last.x, last.y, order));
}
