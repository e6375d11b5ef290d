#include "tests/support/text_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test {
namespace {

// Pictures taken from a screen may differ by a step or two where nothing
// changed.
constexpr int kSame = 6;

double Channel(Argb colour, int shift) {
  const double c = (colour >> shift & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Argb colour) {
  return 0.2126 * Channel(colour, 16) + 0.7152 * Channel(colour, 8) + 0.0722 * Channel(colour, 0);
}

int Distance(Argb a, Argb b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
  return d;
}

}  // namespace

double ContrastRatio(Argb a, Argb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

DecodedPicture Crop(const DecodedPicture& picture, int x, int y, int width, int height) {
  DecodedPicture out{width, height, {}};
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) {
      const bool inside = column >= 0 && row >= 0 && column < picture.width && row < picture.height;
      out.pixels.push_back(inside ? picture.At(column, row) : 0);
    }
  return out;
}

TextReading ReadText(const DecodedPicture& shown, const DecodedPicture& behind) {
  TextReading reading;
  if (shown.pixels.size() != behind.pixels.size()) return reading;
  int farthest = 0;
  for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
    const int d = Distance(shown.pixels[i], behind.pixels[i]);
    if (d <= kSame) continue;
    ++reading.pixels;
    if (d > farthest) farthest = d, reading.colour = shown.pixels[i];
  }
  if (reading.pixels == 0) return reading;
  reading.lowest = 21;
  for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
    if (Distance(shown.pixels[i], behind.pixels[i]) <= kSame) continue;
    const double ratio = ContrastRatio(reading.colour, behind.pixels[i]);
    if (ratio >= reading.lowest) continue;
    reading.lowest = ratio;
    reading.x = int(i % shown.width), reading.y = int(i / shown.width);
  }
  return reading;
}

}  // namespace test
