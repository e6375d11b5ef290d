// Types of the GDI+ flat API as libgdiplus takes them on x86-64 Linux.
#pragma once
#include <cstdint>

namespace gdiplus {

// libgdiplus's real file name (its soname), bound by the runtime's DLL table.
inline constexpr const char* kLibrary = "libgdiplus.so.0";

using Status = int;  // GpStatus; 0 = Ok
using ARGB = std::uint32_t;
using REAL = float;
using BOOL = int;
using WCHAR = char16_t;
using UINT = std::uint32_t;
using PROPID = std::uint32_t;

enum : Status {
  kOk = 0,
  kGenericError = 1,
  kInvalidParameter = 2,
  kOutOfMemory = 3,
  kNotImplemented = 6,
};

// Native objects are opaque; a handle is a pointer to one.
using GpImage = void;
using GpBitmap = void;
using GpGraphics = void;
using GpBrush = void;
using GpSolidFill = void;
using GpLineGradient = void;
using GpRegion = void;
using GpPen = void;
using GpPath = void;
using GpMatrix = void;
using GpFont = void;
using GpStringFormat = void;
using GpImageAttributes = void;
using GpCachedBitmap = void;
using GpMetafile = void;
using GpEffect = void;

// Handles of the window system that GDI+ takes or makes.
using HDC = void*;
using HWND = void*;
using HANDLE = void*;
using HBITMAP = void*;
using HICON = void*;
using HPALETTE = void*;
using HINSTANCE = void*;
using HRGN = void*;

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

struct PointF {
  float x, y;
};
struct Point {
  std::int32_t x, y;
};
struct RectF {
  float x, y, width, height;
};
struct Rect {
  std::int32_t x, y, width, height;
};
struct SizeF {
  float width, height;
};

struct EncoderParameter {
  GUID guid;
  std::uint32_t numberOfValues;
  std::uint32_t type;
  void* value;
};
// EncoderParameters: a 32-bit count, then the parameters at their alignment.
inline constexpr unsigned kEncoderParametersHeader = 8;

struct ImageCodecInfo {
  GUID clsid;
  GUID formatId;
  const WCHAR* codecName;
  const WCHAR* dllName;
  const WCHAR* formatDescription;
  const WCHAR* filenameExtension;
  const WCHAR* mimeType;
  std::uint32_t flags, version, sigCount, sigSize;
  const std::uint8_t* sigPattern;
  const std::uint8_t* sigMask;
};

struct PropertyItem {
  PROPID id;
  std::uint32_t length;
  std::uint16_t type;
  void* value;
};

// ColorPalette: flags, count, then count ARGB entries.
inline constexpr unsigned kColorPaletteHeader = 8;

// GDI+'s six fields, then room for the lock state that libgdiplus keeps in
// the caller's record between locking and unlocking (palette, properties,
// resolution, flags and the locked rectangle's place).
struct BitmapData {
  std::uint32_t width;
  std::uint32_t height;
  std::int32_t stride;
  std::int32_t pixelFormat;
  void* scan0;
  std::uintptr_t reserved;
  std::uint8_t libgdiplusState[96];
};

using GetThumbnailImageAbort = BOOL (*)(void* data);
using DrawImageAbort = BOOL (*)(void* data);
using EnumerateMetafileProc = BOOL (*)(int recordType, unsigned flags, unsigned dataSize, const std::uint8_t* data,
                                       void* callbackData);

}  // namespace gdiplus
