// Refusing a picture from what its headers claim, before any decoder (ours or
// the drawing library's) allocates for it: a few bytes can claim any size.
#include <algorithm>
#include <new>

#include "platform/runtime/trace.h"
#include "raster.h"

namespace img {

bool Claim::AddFrame(long long width, long long height) {
  if (!SidesWithinBounds(width, height) || ++frames_ > kMaxFrames) return false;
  pixels_ += width * height;
  return pixels_ <= kMaxPixels;
}

bool Claim::AddFrameOnCanvas(long long canvasWidth, long long canvasHeight, long long width, long long height) {
  return AddFrame(std::max(canvasWidth, width), std::max(canvasHeight, height));
}

long long ClaimedPixels(Format format, ByteSpan data) try {
  Claim claim;
  bool read = false;
  switch (format) {
    case kBmp: read = ClaimBmp(data, claim); break;
    case kGif: read = ClaimGif(data, claim); break;
    case kJpeg: read = ClaimJpeg(data, claim); break;
    case kPng: read = ClaimPng(data, claim); break;
    case kTiff: read = ClaimTiff(data, claim); break;
    case kJpeg2000: read = ClaimJpeg2000(data, claim); break;
    case kIco: read = ClaimIco(data, claim); break;
    case kUnknown: break;
  }
  return read && claim.HeldBy(data.size()) ? claim.Pixels() : 0;
} catch (const std::bad_alloc&) {
  return 0;
}

bool CheckHeader(std::span<const std::uint8_t> data, long long maxPixels) {
  const long long claimed = ClaimedPixels(DetectFormat(data), data);
  return claimed > 0 && claimed <= maxPixels;
}

// Called from the libraries' C callbacks: nothing may leave it.
void TraceLibraryMessage(const char* library, const char* text) {
  try {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) rt::Trace(std::string("picture ") + library + ": " + line);
  } catch (...) {
  }
}

}  // namespace img
