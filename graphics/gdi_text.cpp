#include "graphics/gdi_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/gdiplus/flat_image.h"
#include "graphics/gdi_object.h"

rt::Bytes GdiTextToUtf16(const rt::Text& text) {
  std::u16string wide = codepage::GbkToUtf16(text);
  rt::Bytes bytes((wide.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), wide.data(), wide.size() * 2);
  return bytes;
}

rt::Text Utf16PtrToText(const char16_t* text) {
  if (!text) return {};
  return codepage::Utf16ToGbk(std::u16string_view(text));
}

gdiplus::GUID GuidFromBytes(const rt::Bytes& guid) {
  gdiplus::GUID g{};
  std::memcpy(&g, guid.data(), std::min(guid.size(), sizeof g));
  return g;
}

rt::Bytes GuidBytes(const gdiplus::GUID& guid) {
  rt::Bytes bytes(sizeof guid);
  std::memcpy(bytes.data(), &guid, sizeof guid);
  return bytes;
}

rt::Text GuidToText(const rt::Bytes& guid) {
  gdiplus::GUID g = GuidFromBytes(guid);
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

namespace {

// Reads `digits` hexadecimal digits of `text` at `at`; false on any other byte.
bool Hex(const rt::Text& text, std::size_t at, int digits, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[at + i];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(v);
  }
  return true;
}

}  // namespace

rt::Bytes TextToGuid(const rt::Text& text) {
  const rt::Bytes none(16, 0);
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-') {
    return none;
  }
  gdiplus::GUID g{};
  std::uint32_t v = 0;
  if (!Hex(text, 1, 8, g.data1)) return none;
  if (!Hex(text, 10, 4, v)) return none;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!Hex(text, 15, 4, v)) return none;
  g.data3 = static_cast<std::uint16_t>(v);
  const std::size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!Hex(text, at[i], 2, v)) return none;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  return GuidBytes(g);
}

int GetImageEncoders(std::vector<CodecInfoRecord>& encoders) {
  gdiplus::UINT number = 0, size = 0;
  if (!GdipOk(gdiplus::GdipGetImageEncodersSize(&number, &size))) return 0;
  encoders.assign(number, CodecInfoRecord{});
  if (number == 0) return 0;
  // Codec records and the strings they point to share the one buffer.
  std::vector<std::uint64_t> buffer((size + 7) / 8 + 1);
  auto* info = reinterpret_cast<gdiplus::ImageCodecInfo*>(buffer.data());
  if (!GdipOk(gdiplus::GdipGetImageEncoders(number, size, info))) return static_cast<int>(number);
  for (gdiplus::UINT i = 0; i < number; ++i) {
    const auto& c = info[i];
    auto& r = encoders[i];
    r.clsid = GuidToText(GuidBytes(c.clsid));
    r.formatId = GuidToText(GuidBytes(c.formatId));
    r.codecName = Utf16PtrToText(c.codecName);
    r.dllName = Utf16PtrToText(c.dllName);
    r.formatDescription = Utf16PtrToText(c.formatDescription);
    r.filenameExtension = Utf16PtrToText(c.filenameExtension);
    r.mimeType = Utf16PtrToText(c.mimeType);
    r.flags = c.flags;
    r.version = c.version;
    r.sigCount = c.sigCount;
    r.sigSize = c.sigSize;
    std::size_t sig = static_cast<std::size_t>(c.sigCount) * c.sigSize;
    if (c.sigPattern) r.sigPattern.assign(c.sigPattern, c.sigPattern + sig);
    if (c.sigMask) r.sigMask.assign(c.sigMask, c.sigMask + sig);
  }
  return static_cast<int>(number);
}

rt::Text FindEncoderClsid(const rt::Text& format) {
  std::vector<CodecInfoRecord> encoders;
  GetImageEncoders(encoders);
  for (const auto& e : encoders) {
    if (e.formatId == format) return e.clsid;
  }
  return {};
}

int Utf16Length(const rt::Bytes& text) {
  int n = 0;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2, ++n) {
    if (text[i] == 0 && text[i + 1] == 0) break;
  }
  return n;
}

const char16_t* Utf16Data(const rt::Bytes& text) {
  return text.empty() ? nullptr : reinterpret_cast<const char16_t*>(text.data());
}
