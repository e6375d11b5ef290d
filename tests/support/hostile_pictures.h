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
// is larger than a few hundred bytes but the one with repeated scans.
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
// A TIFF of 8-bit grey `shade` stored in 16 x 64 tiles, uncompressed.
ByteVector TiledTiff(std::uint32_t width, std::uint32_t height, std::uint8_t shade);
// The JPEG up to the header of its first scan, without the scan's data; with
// or without the end marker after it.
ByteVector WithoutScanData(const ByteVector& jpeg, bool endMarker);
// The JPEG with its first scan given `times` more times.
ByteVector WithRepeatedScan(const ByteVector& jpeg, int times);

}  // namespace test
