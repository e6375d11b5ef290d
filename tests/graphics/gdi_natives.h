// Native pens, fonts, string formats, matrices and image attributes for the
// tests: the family has no classes for them, so a plain GdiObject carries
// each handle, and the holder releases it.
#pragma once
#include "platform/gdiplus/flat.h"
#include "platform/gdiplus/flat_graphics.h"
#include "graphics/gdi_object.h"

namespace natives {

struct CharacterRange {
  int first, length;
};

GDIPLUS_FLAT(GdipCreatePen1, gdiplus::ARGB, gdiplus::REAL, int, gdiplus::GpPen**);
GDIPLUS_FLAT(GdipDeletePen, gdiplus::GpPen*);
GDIPLUS_FLAT(GdipCreateFontFamilyFromName, const gdiplus::WCHAR*, void*, void**);
GDIPLUS_FLAT(GdipDeleteFontFamily, void*);
GDIPLUS_FLAT(GdipCreateFont, const void*, gdiplus::REAL, int, int, gdiplus::GpFont**);
GDIPLUS_FLAT(GdipDeleteFont, gdiplus::GpFont*);
GDIPLUS_FLAT(GdipCreateStringFormat, int, int, gdiplus::GpStringFormat**);
GDIPLUS_FLAT(GdipDeleteStringFormat, gdiplus::GpStringFormat*);
GDIPLUS_FLAT(GdipSetStringFormatMeasurableCharacterRanges, gdiplus::GpStringFormat*, int, const CharacterRange*);
GDIPLUS_FLAT(GdipGetMatrixElements, const gdiplus::GpMatrix*, gdiplus::REAL*);
GDIPLUS_FLAT(GdipCreateImageAttributes, gdiplus::GpImageAttributes**);
GDIPLUS_FLAT(GdipDisposeImageAttributes, gdiplus::GpImageAttributes*);

// A GdiObject that owns its native object and releases it with `release`.
template <auto& release>
class Owned : public GdiObject {
 public:
  explicit Owned(void* handle = nullptr) { SetNativeHandle(handle); }
  ~Owned() override {
    if (GetNativeHandle()) release(GetNativeHandle());
  }
};

using Pen = Owned<GdipDeletePen>;
using Font = Owned<GdipDeleteFont>;
using StringFormat = Owned<GdipDeleteStringFormat>;
using Matrix = Owned<gdiplus::GdipDeleteMatrix>;
using ImageAttributes = Owned<GdipDisposeImageAttributes>;

inline void* NewPen(gdiplus::ARGB colour, float width = 1) {
  void* pen = nullptr;
  GdipCreatePen1(colour, width, 2, &pen);
  return pen;
}

inline void* NewFont(float size = 12) {
  void* family = nullptr;
  // A font the assistant installs (scripts/deps).
  GdipCreateFontFamilyFromName(u"WenQuanYi Zen Hei", nullptr, &family);
  void* font = nullptr;
  GdipCreateFont(family, size, 0, 2, &font);
  if (family) GdipDeleteFontFamily(family);
  return font;
}

inline void* NewStringFormat(const std::vector<CharacterRange>& ranges = {}) {
  void* format = nullptr;
  GdipCreateStringFormat(0, 0, &format);
  if (!ranges.empty()) {
    GdipSetStringFormatMeasurableCharacterRanges(format, static_cast<int>(ranges.size()), ranges.data());
  }
  return format;
}

inline void* NewMatrix() {
  void* matrix = nullptr;
  gdiplus::GdipCreateMatrix(&matrix);
  return matrix;
}

inline void* NewImageAttributes() {
  void* attributes = nullptr;
  GdipCreateImageAttributes(&attributes);
  return attributes;
}

}  // namespace natives
