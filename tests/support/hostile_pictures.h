// Pictures a hostile file or reply could hold, made here byte by byte:
// headers that claim more than the image library takes, or more than the
// bytes behind them can hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

using ByteVector = std::vector<std::uint8_t>;

struct NamedPicture {
  std::string name;
  ByteVector bytes;
  std::string library = {};  // of damaged pictures: the decoding library that finds the damage
};

// Each must be refused from its headers, before any pixel buffer exists; none
// is larger than a few hundred bytes but the one with repeated scans and the
// animations (some kilobytes a frame).
std::vector<NamedPicture> OversizePictures();
// Headers within the bounds, data that is broken: a decoder has something to
// say about each.
std::vector<NamedPicture> DamagedPictures();

// A width x height colour gradient written by libjpeg, baseline or
// progressive (libjpeg's own progression of ten scans).
ByteVector Jpeg(int width, int height, bool progressive);
// A square baseline JPEG of 8-bit grey `shade`: some six bits for every 8 x 8
// block, so under a megabyte at 9000 pixels a side.
ByteVector GreyJpeg(int side, std::uint8_t shade);
// A whole square PNG of 8-bit grey `shade`, written a row at a time: small
// however large the side.
ByteVector GreyPng(std::uint32_t side, std::uint8_t shade);
// The frames of an animated PNG of `side` x `side` grey pictures: how many
// there are, whether the file's default picture is the first of them (else
// it is shown only by readers without animation), and how many its
// animation control chunk declares (0: as many as there are).
struct AnimationShape {
  int frames = 1;
  bool defaultIsFirstFrame = true;
  std::uint32_t declared = 0;
};
// An animated PNG of that shape, every frame the same grey `shade`: a few
// kilobytes a frame at 2048 pixels a side.
ByteVector AnimatedGreyPng(std::uint32_t side, const AnimationShape& shape, std::uint8_t shade);
// An icon file holding `pictures` (PNG files or icon bitmaps) in this order.
ByteVector IconHolding(const std::vector<ByteVector>& pictures);
// A TIFF of 8-bit grey `shade` stored in 16 x 64 tiles, uncompressed.
ByteVector TiledTiff(std::uint32_t width, std::uint32_t height, std::uint8_t shade);
// The JPEG up to the header of its first scan, without the scan's data; with
// or without the end marker after it.
ByteVector WithoutScanData(const ByteVector& jpeg, bool endMarker);
// The JPEG with its first scan given `times` more times.
ByteVector WithRepeatedScan(const ByteVector& jpeg, int times);

}  // namespace test
