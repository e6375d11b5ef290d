// Flat functions that libgdiplus does not export. Where the float form exists
// the integer form is derived from it; the others cannot be served here.
#include <cmath>

#include "platform/gdiplus/flat_graphics.h"
#include "platform/gdiplus/flat_image.h"
#include "platform/gdiplus/flat_region.h"

namespace gdiplus {

Status GdipCreateBitmapFromGdiDib(const void*, void*, GpBitmap**) { return kNotImplemented; }

Status GdipBitmapApplyEffect(GpBitmap*, GpEffect*, Rect*, BOOL, void**, int*) { return kNotImplemented; }

Status GdipDrawCachedBitmap(GpGraphics*, GpCachedBitmap*, int, int) { return kNotImplemented; }

Status GdipComment(GpGraphics*, UINT, const std::uint8_t*) { return kNotImplemented; }

// The smallest integer rectangle that holds the float bounds.
Status GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, Rect* bounds) {
  if (!bounds) return kInvalidParameter;
  RectF f{};
  Status status = GdipGetRegionBounds(region, graphics, &f);
  if (status != kOk) return status;
  auto left = std::floor(f.x), top = std::floor(f.y);
  bounds->x = static_cast<std::int32_t>(left);
  bounds->y = static_cast<std::int32_t>(top);
  bounds->width = static_cast<std::int32_t>(std::ceil(f.x + f.width) - left);
  bounds->height = static_cast<std::int32_t>(std::ceil(f.y + f.height) - top);
  return kOk;
}

}  // namespace gdiplus
