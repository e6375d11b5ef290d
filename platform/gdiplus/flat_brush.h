// Flat functions on brushes: the brush level, solid fills and line gradients.
#pragma once
#include "platform/gdiplus/flat.h"

namespace gdiplus {

GDIPLUS_FLAT(GdipDeleteBrush, GpBrush*);
GDIPLUS_FLAT(GdipCloneBrush, GpBrush*, GpBrush**);
GDIPLUS_FLAT(GdipGetBrushType, GpBrush*, int*);

GDIPLUS_FLAT(GdipCreateSolidFill, ARGB, GpSolidFill**);
GDIPLUS_FLAT(GdipSetSolidFillColor, GpSolidFill*, ARGB);
GDIPLUS_FLAT(GdipGetSolidFillColor, GpSolidFill*, ARGB*);

GDIPLUS_FLAT(GdipCreateLineBrush, const PointF*, const PointF*, ARGB, ARGB, int, GpLineGradient**);
GDIPLUS_FLAT(GdipCreateLineBrushI, const Point*, const Point*, ARGB, ARGB, int, GpLineGradient**);
GDIPLUS_FLAT(GdipCreateLineBrushFromRect, const RectF*, ARGB, ARGB, int, int, GpLineGradient**);
GDIPLUS_FLAT(GdipCreateLineBrushFromRectI, const Rect*, ARGB, ARGB, int, int, GpLineGradient**);
GDIPLUS_FLAT(GdipCreateLineBrushFromRectWithAngle, const RectF*, ARGB, ARGB, REAL, BOOL, int, GpLineGradient**);
GDIPLUS_FLAT(GdipCreateLineBrushFromRectWithAngleI, const Rect*, ARGB, ARGB, REAL, BOOL, int, GpLineGradient**);
GDIPLUS_FLAT(GdipGetLineColors, GpLineGradient*, ARGB*);
GDIPLUS_FLAT(GdipSetLineColors, GpLineGradient*, ARGB, ARGB);
GDIPLUS_FLAT(GdipGetLineRect, GpLineGradient*, RectF*);
GDIPLUS_FLAT(GdipGetLineRectI, GpLineGradient*, Rect*);
GDIPLUS_FLAT(GdipSetLineGammaCorrection, GpLineGradient*, BOOL);
GDIPLUS_FLAT(GdipGetLineGammaCorrection, GpLineGradient*, BOOL*);
GDIPLUS_FLAT(GdipSetLineBlend, GpLineGradient*, const REAL*, const REAL*, int);
GDIPLUS_FLAT(GdipGetLineBlendCount, GpLineGradient*, int*);
GDIPLUS_FLAT(GdipGetLineBlend, GpLineGradient*, REAL*, REAL*, int);
GDIPLUS_FLAT(GdipSetLinePresetBlend, GpLineGradient*, const ARGB*, const REAL*, int);
GDIPLUS_FLAT(GdipGetLinePresetBlendCount, GpLineGradient*, int*);
GDIPLUS_FLAT(GdipGetLinePresetBlend, GpLineGradient*, ARGB*, REAL*, int);
GDIPLUS_FLAT(GdipSetLineSigmaBlend, GpLineGradient*, REAL, REAL);
GDIPLUS_FLAT(GdipSetLineLinearBlend, GpLineGradient*, REAL, REAL);
GDIPLUS_FLAT(GdipGetLineWrapMode, GpLineGradient*, int*);
GDIPLUS_FLAT(GdipSetLineWrapMode, GpLineGradient*, int);
GDIPLUS_FLAT(GdipGetLineTransform, GpLineGradient*, GpMatrix*);
GDIPLUS_FLAT(GdipSetLineTransform, GpLineGradient*, const GpMatrix*);
GDIPLUS_FLAT(GdipResetLineTransform, GpLineGradient*);
GDIPLUS_FLAT(GdipMultiplyLineTransform, GpLineGradient*, const GpMatrix*, int);
GDIPLUS_FLAT(GdipTranslateLineTransform, GpLineGradient*, REAL, REAL, int);
GDIPLUS_FLAT(GdipScaleLineTransform, GpLineGradient*, REAL, REAL, int);
GDIPLUS_FLAT(GdipRotateLineTransform, GpLineGradient*, REAL, int);

}  // namespace gdiplus
