// Pictures made by the tests themselves: a grid of colours encoded as a PNG,
// JPEG or BMP file image.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// A colour as 0xAARRGGBB.
using Argb = std::uint32_t;

// A width x height picture whose pixel (x, y), y from the top, is `colour`(x, y),
// encoded as "PNG", "JPEG" (best quality) or "BMP" (24 bits, alpha dropped).
std::vector<std::uint8_t> EncodePicture(int width, int height, const std::function<Argb(int x, int y)>& colour,
                                        const std::string& format);

// A picture of one colour; "ICO" gives an icon file.
std::vector<std::uint8_t> SolidPicture(int width, int height, Argb colour, const std::string& format = "PNG");
// A BMP of one (opaque) colour coded in 8-bit runs.
std::vector<std::uint8_t> SolidRunLengthBmp(int width, int height, Argb colour);
// An animated GIF of `frames` whole width x height pictures, a twentieth of a
// second each, played once: stripes that move on by a pixel each frame.
std::vector<std::uint8_t> AnimatedGif(int width, int height, int frames);

// The pixels of a picture file image, 0xAARRGGBB, top row first; empty when
// it does not decode.
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<Argb> pixels;
  Argb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
DecodedPicture DecodePicture(const std::vector<std::uint8_t>& bytes);

// How many of the pixels are dark (every channel under 100), as text is.
int DarkPixels(const std::vector<Argb>& pixels);

// Whether `shown` (width x height pixels, top row first) is `picture`
// stretched over that area: at every point where the picture is opaque and
// even all around (smoothing blends the rest), no channel differs by more
// than 16, and such points cover at least a quarter of the area. False for
// an empty picture.
bool ShowsStretched(const std::vector<Argb>& shown, int width, int height, const DecodedPicture& picture);

}  // namespace test
