// Records of the GDI+ wrapper family. The geometric records and the bitmap
// data record have GDI+'s own layout, so GDI+ reads and writes them in place.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdiplus/types.h"
#include "platform/runtime/types.h"

using GdiPointF = gdiplus::PointF;
using GdiPoint = gdiplus::Point;
using GdiRectF = gdiplus::RectF;
using GdiRect = gdiplus::Rect;
using GdiSizeF = gdiplus::SizeF;
using BitmapDataRecord = gdiplus::BitmapData;

struct EncoderParamRecord {
  rt::Text guid;  // brace form
  std::uint32_t numberOfValues = 0;
  std::uint32_t type = 0;  // EncoderParameterValueType
  rt::Bytes value;
};

// GDI+ is told `count`; the parameters are what is copied.
struct EncoderParamList {
  std::uint32_t count = 0;
  std::vector<EncoderParamRecord> parameters;
};

struct CodecInfoRecord {
  rt::Text clsid;
  rt::Text formatId;
  rt::Text codecName;
  rt::Text dllName;
  rt::Text formatDescription;
  rt::Text filenameExtension;
  rt::Text mimeType;
  std::uint32_t flags = 0;
  std::uint32_t version = 0;
  std::uint32_t sigCount = 0;
  std::uint32_t sigSize = 0;
  rt::Bytes sigPattern;
  rt::Bytes sigMask;
};

struct PropertyItemRecord {
  std::uint32_t id = 0;
  std::uint32_t length = 0;  // bytes
  std::uint32_t type = 0;
  rt::Bytes value;
};

struct PaletteRecord {
  std::uint32_t flags = 0;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> entries;  // ARGB
};
