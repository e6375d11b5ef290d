// Formats are told apart by the signatures at the start of their files.
#include <cstring>

#include "image.h"

namespace img {
namespace {

bool StartsWith(const rt::Bytes& data, const char* signature, std::size_t size) {
  return data.size() >= size && std::memcmp(data.data(), signature, size) == 0;
}

}  // namespace

Format DetectFormat(const rt::Bytes& data) {
  if (StartsWith(data, "\x89PNG\r\n\x1a\n", 8)) return kPng;
  if (StartsWith(data, "\xFF\xD8\xFF", 3)) return kJpeg;
  if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) return kGif;
  if (StartsWith(data, "BM", 2)) return kBmp;
  if (StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4)) return kTiff;
  // A JP2 file's signature box, or a bare codestream's SOC and SIZ markers.
  if (StartsWith(data, "\0\0\0\x0CjP  \r\n\x87\n", 12) || StartsWith(data, "\xFF\x4F\xFF\x51", 4)) return kJpeg2000;
  return kUnknown;
}

}  // namespace img
