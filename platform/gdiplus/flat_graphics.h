// Flat functions on drawing surfaces and matrices.
#pragma once
#include <cstdint>

#include "platform/gdiplus/flat.h"

namespace gdiplus {

GDIPLUS_FLAT(GdipDeleteGraphics, GpGraphics*);
GDIPLUS_FLAT(GdipFlush, GpGraphics*, int);
GDIPLUS_FLAT(GdipCreateFromHWND, HWND, GpGraphics**);
GDIPLUS_FLAT(GdipCreateFromHWNDICM, HWND, GpGraphics**);
GDIPLUS_FLAT(GdipCreateFromHDC, HDC, GpGraphics**);
GDIPLUS_FLAT(GdipCreateFromHDC2, HDC, HANDLE, GpGraphics**);
GDIPLUS_FLAT(GdipGetDC, GpGraphics*, HDC*);
GDIPLUS_FLAT(GdipReleaseDC, GpGraphics*, HDC);

GDIPLUS_FLAT(GdipGetRenderingOrigin, GpGraphics*, int*, int*);
GDIPLUS_FLAT(GdipSetRenderingOrigin, GpGraphics*, int, int);
GDIPLUS_FLAT(GdipGetCompositingMode, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetCompositingMode, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetCompositingQuality, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetCompositingQuality, GpGraphics*, int);
GDIPLUS_FLAT(GdipSetTextRenderingHint, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetTextRenderingHint, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetTextContrast, GpGraphics*, UINT);
GDIPLUS_FLAT(GdipGetTextContrast, GpGraphics*, UINT*);
GDIPLUS_FLAT(GdipSetInterpolationMode, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetInterpolationMode, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetSmoothingMode, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetSmoothingMode, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetPixelOffsetMode, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetPixelOffsetMode, GpGraphics*, int*);

GDIPLUS_FLAT(GdipSetWorldTransform, GpGraphics*, GpMatrix*);
GDIPLUS_FLAT(GdipGetWorldTransform, GpGraphics*, GpMatrix*);
GDIPLUS_FLAT(GdipResetWorldTransform, GpGraphics*);
GDIPLUS_FLAT(GdipMultiplyWorldTransform, GpGraphics*, const GpMatrix*, int);
GDIPLUS_FLAT(GdipTranslateWorldTransform, GpGraphics*, REAL, REAL, int);
GDIPLUS_FLAT(GdipScaleWorldTransform, GpGraphics*, REAL, REAL, int);
GDIPLUS_FLAT(GdipRotateWorldTransform, GpGraphics*, REAL, int);

GDIPLUS_FLAT(GdipSetPageUnit, GpGraphics*, int);
GDIPLUS_FLAT(GdipGetPageUnit, GpGraphics*, int*);
GDIPLUS_FLAT(GdipSetPageScale, GpGraphics*, REAL);
GDIPLUS_FLAT(GdipGetPageScale, GpGraphics*, REAL*);
GDIPLUS_FLAT(GdipGetDpiX, GpGraphics*, REAL*);
GDIPLUS_FLAT(GdipGetDpiY, GpGraphics*, REAL*);
GDIPLUS_FLAT(GdipTransformPoints, GpGraphics*, int, int, PointF*, int);
GDIPLUS_FLAT(GdipTransformPointsI, GpGraphics*, int, int, Point*, int);
GDIPLUS_FLAT(GdipGetNearestColor, GpGraphics*, ARGB*);

GDIPLUS_FLAT(GdipDrawLine, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawLineI, GpGraphics*, GpPen*, int, int, int, int);
GDIPLUS_FLAT(GdipDrawLines, GpGraphics*, GpPen*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawLinesI, GpGraphics*, GpPen*, const Point*, int);
GDIPLUS_FLAT(GdipDrawArc, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawArcI, GpGraphics*, GpPen*, int, int, int, int, REAL, REAL);
GDIPLUS_FLAT(GdipDrawBezier, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawBezierI, GpGraphics*, GpPen*, int, int, int, int, int, int, int, int);
GDIPLUS_FLAT(GdipDrawBeziers, GpGraphics*, GpPen*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawBeziersI, GpGraphics*, GpPen*, const Point*, int);
GDIPLUS_FLAT(GdipDrawRectangle, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawRectangleI, GpGraphics*, GpPen*, int, int, int, int);
GDIPLUS_FLAT(GdipDrawRectangles, GpGraphics*, GpPen*, const RectF*, int);
GDIPLUS_FLAT(GdipDrawRectanglesI, GpGraphics*, GpPen*, const Rect*, int);
GDIPLUS_FLAT(GdipDrawEllipse, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawEllipseI, GpGraphics*, GpPen*, int, int, int, int);
GDIPLUS_FLAT(GdipDrawPie, GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipDrawPieI, GpGraphics*, GpPen*, int, int, int, int, REAL, REAL);
GDIPLUS_FLAT(GdipDrawPolygon, GpGraphics*, GpPen*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawPolygonI, GpGraphics*, GpPen*, const Point*, int);
GDIPLUS_FLAT(GdipDrawPath, GpGraphics*, GpPen*, GpPath*);
GDIPLUS_FLAT(GdipDrawCurve, GpGraphics*, GpPen*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawCurveI, GpGraphics*, GpPen*, const Point*, int);
GDIPLUS_FLAT(GdipDrawCurve2, GpGraphics*, GpPen*, const PointF*, int, REAL);
GDIPLUS_FLAT(GdipDrawCurve2I, GpGraphics*, GpPen*, const Point*, int, REAL);
GDIPLUS_FLAT(GdipDrawCurve3, GpGraphics*, GpPen*, const PointF*, int, int, int, REAL);
GDIPLUS_FLAT(GdipDrawCurve3I, GpGraphics*, GpPen*, const Point*, int, int, int, REAL);
GDIPLUS_FLAT(GdipDrawClosedCurve, GpGraphics*, GpPen*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawClosedCurveI, GpGraphics*, GpPen*, const Point*, int);
GDIPLUS_FLAT(GdipDrawClosedCurve2, GpGraphics*, GpPen*, const PointF*, int, REAL);
GDIPLUS_FLAT(GdipDrawClosedCurve2I, GpGraphics*, GpPen*, const Point*, int, REAL);

GDIPLUS_FLAT(GdipGraphicsClear, GpGraphics*, ARGB);
GDIPLUS_FLAT(GdipFillRectangle, GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipFillRectangleI, GpGraphics*, GpBrush*, int, int, int, int);
GDIPLUS_FLAT(GdipFillRectangles, GpGraphics*, GpBrush*, const RectF*, int);
GDIPLUS_FLAT(GdipFillRectanglesI, GpGraphics*, GpBrush*, const Rect*, int);
GDIPLUS_FLAT(GdipFillPolygon, GpGraphics*, GpBrush*, const PointF*, int, int);
GDIPLUS_FLAT(GdipFillPolygonI, GpGraphics*, GpBrush*, const Point*, int, int);
GDIPLUS_FLAT(GdipFillEllipse, GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipFillEllipseI, GpGraphics*, GpBrush*, int, int, int, int);
GDIPLUS_FLAT(GdipFillPie, GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL, REAL, REAL);
GDIPLUS_FLAT(GdipFillPieI, GpGraphics*, GpBrush*, int, int, int, int, REAL, REAL);
GDIPLUS_FLAT(GdipFillPath, GpGraphics*, GpBrush*, GpPath*);
GDIPLUS_FLAT(GdipFillClosedCurve, GpGraphics*, GpBrush*, const PointF*, int);
GDIPLUS_FLAT(GdipFillClosedCurve2, GpGraphics*, GpBrush*, const PointF*, int, REAL, int);
GDIPLUS_FLAT(GdipFillClosedCurveI, GpGraphics*, GpBrush*, const Point*, int);
GDIPLUS_FLAT(GdipFillClosedCurve2I, GpGraphics*, GpBrush*, const Point*, int, REAL, int);
GDIPLUS_FLAT(GdipFillRegion, GpGraphics*, GpBrush*, GpRegion*);

GDIPLUS_FLAT(GdipDrawString, GpGraphics*, const WCHAR*, int, const GpFont*, const RectF*, const GpStringFormat*,
             const GpBrush*);
GDIPLUS_FLAT(GdipMeasureString, GpGraphics*, const WCHAR*, int, const GpFont*, const RectF*, const GpStringFormat*,
             RectF*, int*, int*);
GDIPLUS_FLAT(GdipMeasureCharacterRanges, GpGraphics*, const WCHAR*, int, const GpFont*, const RectF*,
             const GpStringFormat*, int, GpRegion**);
GDIPLUS_FLAT(GdipDrawDriverString, GpGraphics*, const WCHAR*, int, const GpFont*, const GpBrush*, const PointF*, int,
             const GpMatrix*);

GDIPLUS_FLAT(GdipDrawImage, GpGraphics*, GpImage*, REAL, REAL);
GDIPLUS_FLAT(GdipDrawImageI, GpGraphics*, GpImage*, int, int);
GDIPLUS_FLAT(GdipDrawImageRectRect, GpGraphics*, GpImage*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL, int,
             const GpImageAttributes*, DrawImageAbort, void*);
GDIPLUS_FLAT(GdipDrawImageRectRectI, GpGraphics*, GpImage*, int, int, int, int, int, int, int, int, int,
             const GpImageAttributes*, DrawImageAbort, void*);
GDIPLUS_FLAT(GdipDrawImagePoints, GpGraphics*, GpImage*, const PointF*, int);
GDIPLUS_FLAT(GdipDrawImagePointsI, GpGraphics*, GpImage*, const Point*, int);
GDIPLUS_FLAT(GdipDrawImagePointRect, GpGraphics*, GpImage*, REAL, REAL, REAL, REAL, REAL, REAL, int);
GDIPLUS_FLAT(GdipDrawImagePointRectI, GpGraphics*, GpImage*, int, int, int, int, int, int, int);
GDIPLUS_FLAT(GdipDrawImagePointsRect, GpGraphics*, GpImage*, const PointF*, int, REAL, REAL, REAL, REAL, int,
             const GpImageAttributes*, DrawImageAbort, void*);
GDIPLUS_FLAT(GdipDrawImagePointsRectI, GpGraphics*, GpImage*, const Point*, int, int, int, int, int, int,
             const GpImageAttributes*, DrawImageAbort, void*);

GDIPLUS_FLAT(GdipEnumerateMetafileDestPoint, GpGraphics*, const GpMetafile*, const PointF*, EnumerateMetafileProc,
             void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileDestPointI, GpGraphics*, const GpMetafile*, const Point*, EnumerateMetafileProc,
             void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileDestPoints, GpGraphics*, const GpMetafile*, const PointF*, int,
             EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileDestPointsI, GpGraphics*, const GpMetafile*, const Point*, int,
             EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileDestRect, GpGraphics*, const GpMetafile*, const RectF*, EnumerateMetafileProc,
             void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileDestRectI, GpGraphics*, const GpMetafile*, const Rect*, EnumerateMetafileProc,
             void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestPoint, GpGraphics*, const GpMetafile*, const PointF*, const RectF*,
             int, EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestPointI, GpGraphics*, const GpMetafile*, const Point*, const Rect*, int,
             EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestPoints, GpGraphics*, const GpMetafile*, const PointF*, int,
             const RectF*, int, EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestPointsI, GpGraphics*, const GpMetafile*, const Point*, int,
             const Rect*, int, EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestRect, GpGraphics*, const GpMetafile*, const RectF*, const RectF*, int,
             EnumerateMetafileProc, void*, const GpImageAttributes*);
GDIPLUS_FLAT(GdipEnumerateMetafileSrcRectDestRectI, GpGraphics*, const GpMetafile*, const Rect*, const Rect*, int,
             EnumerateMetafileProc, void*, const GpImageAttributes*);

GDIPLUS_FLAT(GdipSetClipGraphics, GpGraphics*, GpGraphics*, int);
GDIPLUS_FLAT(GdipSetClipPath, GpGraphics*, GpPath*, int);
GDIPLUS_FLAT(GdipSetClipRect, GpGraphics*, REAL, REAL, REAL, REAL, int);
GDIPLUS_FLAT(GdipSetClipRectI, GpGraphics*, int, int, int, int, int);
GDIPLUS_FLAT(GdipSetClipRegion, GpGraphics*, GpRegion*, int);
GDIPLUS_FLAT(GdipSetClipHrgn, GpGraphics*, HRGN, int);
GDIPLUS_FLAT(GdipResetClip, GpGraphics*);
GDIPLUS_FLAT(GdipTranslateClip, GpGraphics*, REAL, REAL);
GDIPLUS_FLAT(GdipTranslateClipI, GpGraphics*, int, int);
GDIPLUS_FLAT(GdipGetClip, GpGraphics*, GpRegion*);
GDIPLUS_FLAT(GdipGetClipBounds, GpGraphics*, RectF*);
GDIPLUS_FLAT(GdipGetClipBoundsI, GpGraphics*, Rect*);
GDIPLUS_FLAT(GdipGetVisibleClipBounds, GpGraphics*, RectF*);
GDIPLUS_FLAT(GdipGetVisibleClipBoundsI, GpGraphics*, Rect*);
GDIPLUS_FLAT(GdipIsClipEmpty, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleClipEmpty, GpGraphics*, BOOL*);
GDIPLUS_FLAT(GdipIsVisiblePoint, GpGraphics*, REAL, REAL, BOOL*);
GDIPLUS_FLAT(GdipIsVisiblePointI, GpGraphics*, int, int, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRect, GpGraphics*, REAL, REAL, REAL, REAL, BOOL*);
GDIPLUS_FLAT(GdipIsVisibleRectI, GpGraphics*, int, int, int, int, BOOL*);

GDIPLUS_FLAT(GdipSaveGraphics, GpGraphics*, UINT*);
GDIPLUS_FLAT(GdipRestoreGraphics, GpGraphics*, UINT);
GDIPLUS_FLAT(GdipBeginContainer, GpGraphics*, const RectF*, const RectF*, int, UINT*);
GDIPLUS_FLAT(GdipBeginContainerI, GpGraphics*, const Rect*, const Rect*, int, UINT*);
GDIPLUS_FLAT(GdipBeginContainer2, GpGraphics*, UINT*);
GDIPLUS_FLAT(GdipEndContainer, GpGraphics*, UINT);

// libgdiplus lacks these two; our layer answers NotImplemented (absent.cpp).
Status GdipDrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cached, int x, int y);
Status GdipComment(GpGraphics* graphics, UINT size, const std::uint8_t* data);

GDIPLUS_FLAT(GdipCreateMatrix, GpMatrix**);
GDIPLUS_FLAT(GdipDeleteMatrix, GpMatrix*);
GDIPLUS_FLAT(GdipTranslateMatrix, GpMatrix*, REAL, REAL, int);
GDIPLUS_FLAT(GdipRotateMatrix, GpMatrix*, REAL, int);

}  // namespace gdiplus
