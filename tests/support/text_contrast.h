// How well a text reads on what lies behind it, measured on pixels with the
// contrast ratio of the web's accessibility guidelines (1 to 21; 4.5 is the
// least for body text).
#pragma once
#include "tests/support/pictures.h"

namespace test {

// (lighter + 0.05) / (darker + 0.05) of the two colours' relative luminance.
double ContrastRatio(Argb a, Argb b);

// The part of a picture at (x, y) of the given size.
DecodedPicture Crop(const DecodedPicture& picture, int x, int y, int width, int height);

// A text found by comparing a picture that shows it with the same place
// without it (both of one size): the pixels that differ are the text.
struct TextReading {
  int pixels = 0;     // pixels the text changes
  Argb colour = 0;    // the text's colour: its pixel farthest from what lies behind
  double lowest = 0;  // lowest contrast between that colour and a pixel behind the text
  int x = 0, y = 0;   // where that pixel is
};
TextReading ReadText(const DecodedPicture& shown, const DecodedPicture& behind);

}  // namespace test
