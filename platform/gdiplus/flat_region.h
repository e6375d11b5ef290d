// Flat functions on regions.
#pragma once
#include <cstdint>

#include "platform/gdiplus/flat.h"

namespace gdiplus {

GDIPLUS_FLAT(GdipDeleteRegion, GpRegion*);
GDIPLUS_FLAT(GdipCreateRegion, GpRegion**);
GDIPLUS_FLAT(GdipCreateRegionRect, const RectF*, GpRegion**);
GDIPLUS_FLAT(GdipCreateRegionRectI, const Rect*, GpRegion**);
GDIPLUS_FLAT(GdipCreateRegionPath, GpPath*, GpRegion**);
GDIPLUS_FLAT(GdipCreateRegionHrgn, HRGN, GpRegion**);
GDIPLUS_FLAT(GdipCreateRegionRgnData, const std::uint8_t*, int, GpRegion**);
GDIPLUS_FLAT(GdipCloneRegion, GpRegion*, GpRegion**);
GDIPLUS_FLAT(GdipSetInfinite, GpRegion*);
GDIPLUS_FLAT(GdipSetEmpty, GpRegion*);
GDIPLUS_FLAT(GdipCombineRegionRect, GpRegion*, const RectF*, int);
GDIPLUS_FLAT(GdipCombineRegionRectI, GpRegion*, const Rect*, int);
GDIPLUS_FLAT(GdipCombineRegionRegion, GpRegion*, GpRegion*, int);
GDIPLUS_FLAT(GdipCombineRegionPath, GpRegion*, GpPath*, int);
GDIPLUS_FLAT(GdipTranslateRegion, GpRegion*, REAL, REAL);
GDIPLUS_FLAT(GdipTranslateRegionI, GpRegion*, int, int);
GDIPLUS_FLAT(GdipTransformRegion, GpRegion*, GpMatrix*);
GDIPLUS_FLAT(GdipGetRegionBounds, GpRegion*, GpGraphics*, RectF*);
// libgdiplus lacks it; our layer derives it from the float bounds (absent.cpp).
Status GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, Rect* bounds);
GDIPLUS_FLAT(GdipGetRegionDataSize, GpRegion*, UINT*);
GDIPLUS_FLAT(GdipGetRegionData, GpRegion*, std::uint8_t*, UINT, UINT*);
GDIPLUS_FLAT(GdipGetRegionHRgn, GpRegion*, GpGraphics*, HRGN*);
GDIPLUS_FLAT(GdipIsEmptyRegion, GpRegion*, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsInfiniteRegion, GpRegion*, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsEqualRegion, GpRegion*, GpRegion*, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRegionPoint, GpRegion*, REAL, REAL, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRegionPointI, GpRegion*, int, int, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRegionRect, GpRegion*, REAL, REAL, REAL, REAL, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRegionRectI, GpRegion*, int, int, int, int, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipGetRegionScansCount, GpRegion*, UINT*, GpMatrix*);
GDIPLUS_FLAT(GdipGetRegionScans, GpRegion*, RectF*, int*, GpMatrix*);
GDIPLUS_FLAT(GdipGetRegionScansI, GpRegion*, Rect*, int*, GpMatrix*);

}  // namespace gdiplus
