#include "graphics/gdi_region.h"

#include "platform/gdiplus/flat_region.h"

using namespace gdiplus;

namespace {

GdiHandle H(const GdiObject& object) { return object.GetNativeHandle(); }

}  // namespace

GdiRegion::~GdiRegion() { Finalize(); }

bool GdiRegion::Created(Status status) {
  StoreGdipStatus(status);
  SetNativeHandle(region_);
  return status == kOk;
}

bool GdiRegion::Delete() {
  if (!region_) return false;
  Status status = StoreGdipStatus(GdipDeleteRegion(region_));
  SetNativeHandle(nullptr);
  return status == kOk;
}

bool GdiRegion::Create() { return Created(GdipCreateRegion(&region_)); }
bool GdiRegion::CreateFromRect(const GdiRectF& rect) { return Created(GdipCreateRegionRect(&rect, &region_)); }
bool GdiRegion::CreateFromRectI(const GdiRect& rect) { return Created(GdipCreateRegionRectI(&rect, &region_)); }
bool GdiRegion::CreateFromPath(const GdiObject& path) { return Created(GdipCreateRegionPath(H(path), &region_)); }
bool GdiRegion::CreateFromHrgn(HRGN region) { return Created(GdipCreateRegionHrgn(region, &region_)); }
bool GdiRegion::CreateFromRgnData(const rt::Bytes& data, int size) {
  return Created(GdipCreateRegionRgnData(ArrayBlock(data), size, &region_));
}

bool GdiRegion::Clone(GdiObject& target) const {
  GpRegion* clone = nullptr;
  Status status = StoreGdipStatus(GdipCloneRegion(region_, &clone));
  target.SetNativeHandle(clone);
  return status == kOk;
}

bool GdiRegion::MakeInfinite() { return GdipOk(GdipSetInfinite(region_)); }
bool GdiRegion::MakeEmpty() { return GdipOk(GdipSetEmpty(region_)); }
bool GdiRegion::CombineRect(const GdiRectF& rect, int mode) {
  return GdipOk(GdipCombineRegionRect(region_, &rect, mode));
}
bool GdiRegion::CombineRectI(const GdiRect& rect, int mode) {
  return GdipOk(GdipCombineRegionRectI(region_, &rect, mode));
}
bool GdiRegion::CombineRegion(const GdiObject& region, int mode) {
  return GdipOk(GdipCombineRegionRegion(region_, H(region), mode));
}
bool GdiRegion::CombinePath(const GdiObject& path, int mode) {
  return GdipOk(GdipCombineRegionPath(region_, H(path), mode));
}
bool GdiRegion::Translate(float dx, float dy) { return GdipOk(GdipTranslateRegion(region_, dx, dy)); }
bool GdiRegion::TranslateI(int dx, int dy) { return GdipOk(GdipTranslateRegionI(region_, dx, dy)); }
bool GdiRegion::Transform(const GdiObject& matrix) { return GdipOk(GdipTransformRegion(region_, H(matrix))); }

GdiRectF GdiRegion::GetBounds(const GdiObject& graphics) const {
  return GdipValue<GdiRectF>([&](GdiRectF* r) { return GdipGetRegionBounds(region_, H(graphics), r); });
}
GdiRect GdiRegion::GetBoundsI(const GdiObject& graphics) const {
  return GdipValue<GdiRect>([&](GdiRect* r) { return GdipGetRegionBoundsI(region_, H(graphics), r); });
}
std::uint32_t GdiRegion::GetDataSize() const {
  return GdipValue<UINT>([&](UINT* size) { return GdipGetRegionDataSize(region_, size); });
}
rt::Bytes GdiRegion::GetData(std::uint32_t bufferSize, std::uint32_t* sizeFilled) const {
  rt::Bytes data(bufferSize, 0);
  StoreGdipStatus(GdipGetRegionData(region_, ArrayBlock(data), bufferSize, sizeFilled));
  return data;
}
HRGN GdiRegion::GetHrgn(const GdiObject& graphics) const {
  return GdipValue<HRGN>([&](HRGN* hrgn) { return GdipGetRegionHRgn(region_, H(graphics), hrgn); });
}

bool GdiRegion::IsEmpty(const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsEmptyRegion(region_, H(graphics), yes); });
}
bool GdiRegion::IsInfinite(const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsInfiniteRegion(region_, H(graphics), yes); });
}
bool GdiRegion::Equals(const GdiObject& region, const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsEqualRegion(region_, H(region), H(graphics), yes); });
}
bool GdiRegion::IsVisiblePoint(const GdiPointF& point, const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRegionPoint(region_, point.x, point.y, H(graphics), yes); });
}
bool GdiRegion::IsVisiblePointI(const GdiPoint& point, const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRegionPointI(region_, point.x, point.y, H(graphics), yes); });
}
bool GdiRegion::IsVisibleRect(const GdiRectF& rect, const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRegionRect(region_, rect.x, rect.y, rect.width, rect.height, H(graphics), yes); });
}
bool GdiRegion::IsVisibleRectI(const GdiRect& rect, const GdiObject& graphics) const {
  return GdipYesNo([&](BOOL* yes) { return GdipIsVisibleRegionRectI(region_, rect.x, rect.y, rect.width, rect.height, H(graphics), yes); });
}

std::uint32_t GdiRegion::GetScansCount(const GdiObject& matrix) const {
  return GdipValue<UINT>([&](UINT* count) { return GdipGetRegionScansCount(region_, count, H(matrix)); });
}

int GdiRegion::GetScans(const GdiObject& matrix, std::vector<GdiRectF>& rects) const {
  UINT count = 0;
  if (!GdipOk(GdipGetRegionScansCount(region_, &count, H(matrix)))) return 0;
  rects.assign(count, GdiRectF{});
  int filled = static_cast<int>(count);
  StoreGdipStatus(GdipGetRegionScans(region_, ArrayBlock(rects), &filled, H(matrix)));
  return filled;
}

int GdiRegion::GetScansI(const GdiObject& matrix, std::vector<GdiRect>& rects) const {
  UINT count = 0;
  if (!GdipOk(GdipGetRegionScansCount(region_, &count, H(matrix)))) return 0;
  rects.assign(count, GdiRect{});
  int filled = static_cast<int>(count);
  StoreGdipStatus(GdipGetRegionScansI(region_, ArrayBlock(rects), &filled, H(matrix)));
  return filled;
}
