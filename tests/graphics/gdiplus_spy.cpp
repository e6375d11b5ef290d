// A stand-in for libgdiplus that records each flat call it receives, so the
// tests see exactly which function the wrappers call and with what. Handles
// it makes are small numbers.
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string log;
std::uintptr_t next = 100;

void Arg(const void* p) { log += std::to_string(reinterpret_cast<std::uintptr_t>(p)); }
void Arg(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  log += text;
}
void Arg(int v) { log += std::to_string(v); }
void Arg(unsigned v) { log += std::to_string(v); }

template <typename... A>
int Call(const char* name, A... args) {
  if (!log.empty()) log += ' ';
  log += name;
  log += '(';
  bool first = true;
  ((log += first ? "" : ",", first = false, Arg(args)), ...);
  log += ')';
  return 0;
}

int Made(void** out, int status) {
  *out = reinterpret_cast<void*>(++next);
  return status;
}

}  // namespace

extern "C" {

const char* SpyLog() { return log.c_str(); }
void SpyReset() {
  log.clear();
  next = 100;
}

int GdipCreateFromHDC(void* dc, void** g) { return Made(g, Call("GdipCreateFromHDC", dc)); }
int GdipCreateFromHDC2(void* dc, void* device, void** g) { return Made(g, Call("GdipCreateFromHDC2", dc, device)); }
int GdipDeleteGraphics(void* g) { return Call("GdipDeleteGraphics", g); }
int GdipGetImageWidth(void* image, unsigned* width) {
  *width = 7;
  return Call("GdipGetImageWidth", image);
}
int GdipGetImageHeight(void* image, unsigned* height) {
  *height = 5;
  return Call("GdipGetImageHeight", image);
}
int GdipDrawImageRectRect(void* g, void* image, float x, float y, float w, float h, float sx, float sy, float sw,
                          float sh, int unit, void* attributes, void* abort, void* data) {
  return Call("GdipDrawImageRectRect", g, image, x, y, w, h, sx, sy, sw, sh, unit, attributes, abort, data);
}
int GdipFillRectangle(void* g, void* brush, float x, float y, float w, float h) {
  return Call("GdipFillRectangle", g, brush, x, y, w, h);
}
int GdipDrawLines(void* g, void* pen, const float* points, int count) {
  return Call("GdipDrawLines", g, pen, points, count);
}
int GdipDrawString(void* g, const char16_t* text, int length, void* font, const float* layout, void* format,
                   void* brush) {
  return Call("GdipDrawString", g, text, length, font, layout[0], format, brush);
}
int GdipBeginContainer(void* g, const float* dest, const float* src, int unit, unsigned* state) {
  *state = 9;
  return Call("GdipBeginContainer", g, dest[2], src[2], unit);
}
int GdipTranslateWorldTransform(void* g, float dx, float dy, int order) {
  return Call("GdipTranslateWorldTransform", g, dx, dy, order);
}
int GdipScaleWorldTransform(void* g, float sx, float sy, int order) {
  return Call("GdipScaleWorldTransform", g, sx, sy, order);
}
int GdipMeasureCharacterRanges(void* g, const char16_t*, int length, void* font, const float*, void* format, int count,
                               void** regions) {
  return Call("GdipMeasureCharacterRanges", g, length, font, format, count, regions[0], regions[count - 1]);
}

int GdipCreateLineBrush(const float* p1, const float* p2, unsigned c1, unsigned c2, int wrap, void** brush) {
  return Made(brush, Call("GdipCreateLineBrush", p1[0], p1[1], p2[0], p2[1], c1, c2, wrap));
}
int GdipCreateLineBrushFromRect(const float* rect, unsigned c1, unsigned c2, int mode, int wrap, void** brush) {
  return Made(brush, Call("GdipCreateLineBrushFromRect", rect[2], c1, c2, mode, wrap));
}
int GdipCreateLineBrushFromRectWithAngle(const float* rect, unsigned c1, unsigned c2, float angle, int scalable,
                                         int wrap, void** brush) {
  return Made(brush, Call("GdipCreateLineBrushFromRectWithAngle", rect[2], c1, c2, angle, scalable, wrap));
}
int GdipDeleteBrush(void* brush) { return Call("GdipDeleteBrush", brush); }
int GdipSetLineBlend(void* brush, const float* factors, const float* positions, int count) {
  return Call("GdipSetLineBlend", brush, factors[count - 1], positions[count - 1], count);
}
int GdipTranslateLineTransform(void* brush, float dx, float dy, int order) {
  return Call("GdipTranslateLineTransform", brush, dx, dy, order);
}
int GdipRotateLineTransform(void* brush, float angle, int order) {
  return Call("GdipRotateLineTransform", brush, angle, order);
}

int GdipCreateRegion(void** region) { return Made(region, Call("GdipCreateRegion")); }
int GdipDeleteRegion(void* region) { return Call("GdipDeleteRegion", region); }
int GdipCombineRegionRect(void* region, const float* rect, int mode) {
  return Call("GdipCombineRegionRect", region, rect[0], mode);
}
int GdipCreateRegionRgnData(const std::uint8_t* data, int size, void** region) {
  return Made(region, Call("GdipCreateRegionRgnData", data ? static_cast<int>(data[0]) : -1, size));
}
int GdipGetRegionData(void* region, std::uint8_t* buffer, unsigned size, unsigned* filled) {
  return Call("GdipGetRegionData", region, buffer, size, filled);
}

int GdipCreateBitmapFromScan0(int w, int h, int stride, int format, void* scan0, void** bitmap) {
  return Made(bitmap, Call("GdipCreateBitmapFromScan0", w, h, stride, format, scan0));
}
int GdipGetImageHorizontalResolution(void* image, float* dpi) {
  *dpi = 96;
  return Call("GdipGetImageHorizontalResolution", image);
}
int GdipGetImageVerticalResolution(void* image, float* dpi) {
  *dpi = 72;
  return Call("GdipGetImageVerticalResolution", image);
}
int GdipBitmapSetResolution(void* bitmap, float x, float y) { return Call("GdipBitmapSetResolution", bitmap, x, y); }
int GdipGetImageGraphicsContext(void* image, void** g) { return Made(g, Call("GdipGetImageGraphicsContext", image)); }
int GdipCreateSolidFill(unsigned colour, void** brush) { return Made(brush, Call("GdipCreateSolidFill", colour)); }
int GdipSetInterpolationMode(void* g, int mode) { return Call("GdipSetInterpolationMode", g, mode); }
int GdipCreateMatrix(void** matrix) { return Made(matrix, Call("GdipCreateMatrix")); }
int GdipDeleteMatrix(void* matrix) { return Call("GdipDeleteMatrix", matrix); }
int GdipTranslateMatrix(void* matrix, float dx, float dy, int order) {
  return Call("GdipTranslateMatrix", matrix, dx, dy, order);
}
int GdipRotateMatrix(void* matrix, float angle, int order) { return Call("GdipRotateMatrix", matrix, angle, order); }
int GdipSetWorldTransform(void* g, void* matrix) { return Call("GdipSetWorldTransform", g, matrix); }
int GdipResetWorldTransform(void* g) { return Call("GdipResetWorldTransform", g); }
int GdipDrawImage(void* g, void* image, float x, float y) { return Call("GdipDrawImage", g, image, x, y); }
int GdipDisposeImage(void* image) { return Call("GdipDisposeImage", image); }
int GdipLoadImageFromDelegate_linux(void*, void*, void*, void*, void*, void*, void** image) {
  return Made(image, Call("GdipLoadImageFromDelegate_linux"));
}

}  // extern "C"
