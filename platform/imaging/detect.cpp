// Formats are told apart by the signatures at the start of their files.
#include <cstring>

#include "image.h"

namespace img {
namespace {

bool StartsWith(std::span<const std::uint8_t> data, const char* signature, std::size_t size) {
  return data.size() >= size && std::memcmp(data.data(), signature, size) == 0;
}

}  // namespace

Format DetectFormat(std::span<const std::uint8_t> data) {
  if (StartsWith(data, "\x89PNG\r\n\x1a\n", 8)) return kPng;
  if (StartsWith(data, "\xFF\xD8\xFF", 3)) return kJpeg;
  if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) return kGif;
  if (StartsWith(data, "BM", 2)) return kBmp;
  // Classic and big TIFF, in either byte order.
  if (StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4) || StartsWith(data, "II+\0", 4) ||
      StartsWith(data, "MM\0+", 4))
    return kTiff;
  // A JP2 file's signature box, or a bare codestream's SOC and SIZ markers.
  if (StartsWith(data, "\0\0\0\x0CjP  \r\n\x87\n", 12) || StartsWith(data, "\xFF\x4F\xFF\x51", 4)) return kJpeg2000;
  // An icon directory: reserved 0, type 1, at least one entry.
  if (StartsWith(data, "\0\0\1\0", 4) && data.size() >= 6 && (data[4] | data[5]) != 0) return kIco;
  return kUnknown;
}

}  // namespace img
