// Module routines of the GDI+ wrapper family: texts, GUIDs and encoders.
#pragma once
#include <vector>

#include "platform/gdiplus/types.h"
#include "platform/runtime/types.h"
#include "graphics/gdi_records.h"

// The brace form of the GDI+ formats the family names by default.
inline const rt::Text kBmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline const rt::Text kPngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// A text as UTF-16 bytes with the terminating zero unit.
rt::Bytes GdiTextToUtf16(const rt::Text& text);
// A zero-terminated UTF-16 string as a text (empty for null).
rt::Text Utf16PtrToText(const char16_t* text);
// 16 GUID bytes as the 38-character brace form with upper-case digits.
rt::Text GuidToText(const rt::Bytes& guid);
// A brace-form GUID text as 16 bytes; 16 zero bytes when it is not one.
rt::Bytes TextToGuid(const rt::Text& text);
// The encoders GDI+ offers; the array is replaced unless the count fails.
int GetImageEncoders(std::vector<CodecInfoRecord>& encoders);
// The Clsid text of the first encoder of `format` (byte-exact match); empty
// when none.
rt::Text FindEncoderClsid(const rt::Text& format);

// The same conversions on GDI+'s GUID record.
gdiplus::GUID GuidFromBytes(const rt::Bytes& guid);
rt::Bytes GuidBytes(const gdiplus::GUID& guid);
// The UTF-16 units of a byte set before its first zero unit.
int Utf16Length(const rt::Bytes& text);
// The UTF-16 data of a byte set as GDI+ takes it (null when empty).
const char16_t* Utf16Data(const rt::Bytes& text);
