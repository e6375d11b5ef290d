// Flat functions on images, bitmaps, codecs and GDI+'s own memory.
#pragma once
#include <cstddef>

#include "platform/gdiplus/flat.h"

namespace gdiplus {

inline rt::DllFunction<void*(std::size_t)> GdipAlloc{kLibrary, "GdipAlloc"};
inline rt::DllFunction<void(void*)> GdipFree{kLibrary, "GdipFree"};

GDIPLUS_FLAT(GdipDisposeImage, GpImage*);
GDIPLUS_FLAT(GdipCloneImage, GpImage*, GpImage**);
GDIPLUS_FLAT(GdipGetEncoderParameterListSize, GpImage*, const GUID*, UINT*);
GDIPLUS_FLAT(GdipGetEncoderParameterList, GpImage*, const GUID*, UINT, void*);
GDIPLUS_FLAT(GdipSaveImageToFile, GpImage*, const WCHAR*, const GUID*, const void*);
GDIPLUS_FLAT(GdipSaveAdd, GpImage*, const void*);
GDIPLUS_FLAT(GdipSaveAddImage, GpImage*, GpImage*, const void*);
GDIPLUS_FLAT(GdipGetImageType, GpImage*, int*);
GDIPLUS_FLAT(GdipGetImageDimension, GpImage*, REAL*, REAL*);
GDIPLUS_FLAT(GdipGetImageBounds, GpImage*, RectF*, int*);
GDIPLUS_FLAT(GdipGetImageWidth, GpImage*, UINT*);
GDIPLUS_FLAT(GdipGetImageHeight, GpImage*, UINT*);
GDIPLUS_FLAT(GdipGetImageHorizontalResolution, GpImage*, REAL*);
GDIPLUS_FLAT(GdipGetImageVerticalResolution, GpImage*, REAL*);
GDIPLUS_FLAT(GdipGetImageFlags, GpImage*, UINT*);
GDIPLUS_FLAT(GdipGetImageRawFormat, GpImage*, GUID*);
GDIPLUS_FLAT(GdipGetImagePixelFormat, GpImage*, int*);
GDIPLUS_FLAT(GdipGetImagePaletteSize, GpImage*, int*);
GDIPLUS_FLAT(GdipGetImagePalette, GpImage*, void*, int);
GDIPLUS_FLAT(GdipSetImagePalette, GpImage*, const void*);
GDIPLUS_FLAT(GdipGetImageThumbnail, GpImage*, UINT, UINT, GpImage**, GetThumbnailImageAbort, void*);
GDIPLUS_FLAT(GdipImageGetFrameCount, GpImage*, const GUID*, UINT*);
GDIPLUS_FLAT(GdipImageGetFrameDimensionsCount, GpImage*, UINT*);
GDIPLUS_FLAT(GdipImageGetFrameDimensionsList, GpImage*, GUID*, UINT);
GDIPLUS_FLAT(GdipImageSelectActiveFrame, GpImage*, const GUID*, UINT);
GDIPLUS_FLAT(GdipImageRotateFlip, GpImage*, int);
GDIPLUS_FLAT(GdipGetPropertyItemSize, GpImage*, PROPID, UINT*);
GDIPLUS_FLAT(GdipGetPropertyItem, GpImage*, PROPID, UINT, PropertyItem*);
GDIPLUS_FLAT(GdipSetPropertyItem, GpImage*, const PropertyItem*);
GDIPLUS_FLAT(GdipRemovePropertyItem, GpImage*, PROPID);
GDIPLUS_FLAT(GdipGetPropertyCount, GpImage*, UINT*);
GDIPLUS_FLAT(GdipGetPropertyIdList, GpImage*, UINT, PROPID*);
GDIPLUS_FLAT(GdipGetImageEncodersSize, UINT*, UINT*);
GDIPLUS_FLAT(GdipGetImageEncoders, UINT, UINT, ImageCodecInfo*);
GDIPLUS_FLAT(GdipGetImageGraphicsContext, GpImage*, GpGraphics**);

GDIPLUS_FLAT(GdipCreateBitmapFromScan0, int, int, int, int, void*, GpBitmap**);
GDIPLUS_FLAT(GdipCreateBitmapFromGraphics, int, int, GpGraphics*, GpBitmap**);
GDIPLUS_FLAT(GdipCreateBitmapFromHBITMAP, HBITMAP, HPALETTE, GpBitmap**);
GDIPLUS_FLAT(GdipCreateBitmapFromHICON, HICON, GpBitmap**);
GDIPLUS_FLAT(GdipCreateBitmapFromResource, HINSTANCE, const WCHAR*, GpBitmap**);
GDIPLUS_FLAT(GdipCreateHBITMAPFromBitmap, GpBitmap*, HBITMAP*, ARGB);
GDIPLUS_FLAT(GdipCreateHICONFromBitmap, GpBitmap*, HICON*);
GDIPLUS_FLAT(GdipCloneBitmapArea, REAL, REAL, REAL, REAL, int, GpBitmap*, GpBitmap**);
GDIPLUS_FLAT(GdipCloneBitmapAreaI, int, int, int, int, int, GpBitmap*, GpBitmap**);
GDIPLUS_FLAT(GdipBitmapLockBits, GpBitmap*, const Rect*, UINT, int, BitmapData*);
GDIPLUS_FLAT(GdipBitmapUnlockBits, GpBitmap*, BitmapData*);
GDIPLUS_FLAT(GdipBitmapGetPixel, GpBitmap*, int, int, ARGB*);
GDIPLUS_FLAT(GdipBitmapSetPixel, GpBitmap*, int, int, ARGB);
GDIPLUS_FLAT(GdipBitmapSetResolution, GpBitmap*, REAL, REAL);

// libgdiplus lacks these two; our layer answers NotImplemented (absent.cpp).
Status GdipCreateBitmapFromGdiDib(const void* info, void* bits, GpBitmap** bitmap);
Status GdipBitmapApplyEffect(GpBitmap* bitmap, GpEffect* effect, Rect* area, BOOL useAuxData, void** auxData,
                             int* auxDataSize);

}  // namespace gdiplus
