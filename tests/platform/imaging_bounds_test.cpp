// Pictures that claim more than the image library takes are refused from
// their headers, before any pixel buffer exists: each is decoded in a child
// process whose address space may grow by no more than 256 MB. An allocation
// that fails there makes a decoder fail too, so the refusal must also come
// without a word from any decoder: their messages (out of memory among them)
// go to the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/imaging/image.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/memory_limit.h"
#include "tests/support/pictures.h"
#include "tests/support/trace_capture.h"

namespace {

constexpr std::size_t kLimit = std::size_t{256} << 20;

const test::TraceCapture trace;

int Decodes(const rt::Bytes& bytes) {
  img::Image image;
  return image.DecodeFromBin(bytes) ? 1 : 0;
}

TEST(ImagingBounds, TheLimitStopsAnAllocationPastIt) {
  EXPECT_NE(test::RunWithinMemory(kLimit, [] {
              const std::size_t size = std::size_t{512} << 20;
              void* big = std::malloc(size);
              if (big) std::memset(big, 1, size);
              asm volatile("" : : "r"(big) : "memory");  // the compiler may not drop it
              return big ? 1 : 0;
            }),
            1);
  EXPECT_EQ(test::RunWithinMemory(kLimit, [] { return Decodes(test::Jpeg(1000, 800, true)); }), 1);
}

TEST(ImagingBounds, PicturesClaimingMoreThanTheBoundsAreRefusedWithinTheLimit) {
  for (const test::NamedPicture& p : test::OversizePictures()) {
    SCOPED_TRACE(p.name);
    EXPECT_FALSE(img::CheckHeader(p.bytes));
    const std::size_t mark = trace.Mark();
    EXPECT_EQ(test::RunWithinMemory(kLimit, [&] { return Decodes(p.bytes); }), 0);
    const std::string said = trace.Since(mark);
    EXPECT_TRUE(said.empty()) << said.substr(0, 400);
  }
}

TEST(ImagingBounds, RealPicturesOfEveryKindPassTheHeaderCheck) {
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, rt::Bytes>>{
           {"baseline jpeg", test::Jpeg(300, 200, false)},
           {"progressive jpeg", test::Jpeg(300, 200, true)},
           {"png", test::SolidPicture(300, 200, 0xFF336699, "PNG")},
           {"bmp", test::SolidPicture(300, 200, 0xFF336699, "BMP")},
       }) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(img::CheckHeader(bytes));
    EXPECT_EQ(Decodes(bytes), 1);
  }
}

// Scan data that is not there leaves a picture of unset blocks (grey): a
// failed decode. A missing end marker alone is not.
TEST(ImagingBounds, JpegScansMustHoldTheirDataAndStayFewerThanTheBound) {
  const rt::Bytes progressive = test::Jpeg(64, 48, true);  // ten scans
  const struct {
    const char* name;
    rt::Bytes bytes;
    bool decodes;
  } cases[] = {
      {"progressive, first scan's header then the end", test::WithoutScanData(progressive, true), false},
      {"progressive, cut after the first scan's header", test::WithoutScanData(progressive, false), false},
      {"baseline, scan header then the end", test::WithoutScanData(test::Jpeg(64, 48, false), true), false},
      {"progressive without its end marker", rt::Bytes(progressive.begin(), progressive.end() - 2), true},
      {"as many scans as the bound", test::WithRepeatedScan(progressive, img::kMaxScans - 10), true},
      {"one scan more", test::WithRepeatedScan(progressive, img::kMaxScans - 9), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decodes(c.bytes), c.decodes ? 1 : 0);
  }
}

// A bound of its own is taken from the headers, before anything decodes:
// past it a picture is refused even where it would show scaled down. The
// header check alone gives the same answer.
TEST(ImagingBounds, PicturesWithinAGivenBound) {
  const struct {
    const char* name;
    test::ByteVector bytes;
    long long bound;
    bool within;
  } cases[] = {
      {"PNG at the bound", test::GreyPng(100, 0x80), 100 * 100, true},
      {"PNG one row and column past it", test::GreyPng(101, 0x80), 100 * 100, false},
      {"JPEG at the bound", test::Jpeg(300, 200, false), 300 * 200, true},
      {"JPEG past it", test::Jpeg(300, 200, false), 300 * 200 - 1, false},
      {"JPEG that would show scaled down", test::GreyJpeg(9000, 0x80), 2048 * 2048, false},
      {"no picture", {'G', 'I', 'F', '8'}, 1LL << 20, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(img::IsShownPictureWithin(rt::Bytes(c.bytes.begin(), c.bytes.end()), c.bound), c.within) << c.name;
    EXPECT_EQ(img::CheckHeader(c.bytes, c.bound), c.within) << c.name;
  }
}

// Every picture a file holds counts, whichever one a reader shows: a web view
// holds each frame of an animation as a whole picture, and takes the largest
// picture of an icon where our decoder takes the last.
TEST(ImagingBounds, PicturesAFileHoldsAddUpAgainstAGivenBound) {
  constexpr long long kBound = 2048 * 2048;
  const auto animation = [](std::uint32_t side, test::AnimationShape shape) {
    return test::AnimatedGreyPng(side, shape, 0x80);
  };
  const struct {
    const char* name;
    test::ByteVector bytes;
    bool within;
  } cases[] = {
      {"animation of 40 frames of 2048 x 2048", animation(2048, {.frames = 40}), false},
      {"animation of one frame of 2048 x 2048", animation(2048, {.frames = 1}), true},
      {"animation of 4 frames of 1024 x 1024", animation(1024, {.frames = 4}), true},
      {"animation of 5 frames of 1024 x 1024", animation(1024, {.frames = 5}), false},
      {"picture of 1024 x 1024 beside an animation of 4 such frames",
       animation(1024, {.frames = 4, .defaultIsFirstFrame = false}), false},
      {"picture of 1024 x 1024 declaring 5 frames", animation(1024, {.declared = 5}), false},
      {"icon of a 16384 x 16384 picture, then a 16 x 16 one",
       test::IconHolding({test::GreyPng(16384, 0x80), test::GreyPng(16, 0x80)}), false},
      {"icon of a 2048 x 2048 picture, then a 16 x 16 one",
       test::IconHolding({test::GreyPng(2048, 0x80), test::GreyPng(16, 0x80)}), false},
      {"icon of four 1024 x 1024 pictures", test::IconHolding(std::vector(4, test::GreyPng(1024, 0x80))), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(img::IsShownPictureWithin(rt::Bytes(c.bytes.begin(), c.bytes.end()), kBound), c.within) << c.name;
    EXPECT_EQ(img::CheckHeader(c.bytes, kBound), c.within) << c.name;
  }
}

}  // namespace

// A picture to be shown stays within the bound for shown pictures, in a
// child whose memory could not hold the whole of the larger ones: a large
// single-scan JPEG is decoded scaled down by eighths, anything else larger
// is refused (its copy for a background is then empty).
TEST(ImagingBounds, PicturesToShowStayWithinTheirBound) {
  const struct {
    const char* name;
    test::ByteVector bytes;
    int width, height;  // 0: refused
  } cases[] = {
      {"16384 x 16384 grey PNG", test::GreyPng(16384, 0x80), 0, 0},
      {"8192 x 4200 baseline JPEG", test::Jpeg(8192, 4200, false), 7168, 3675},
      {"4000 x 3000 baseline JPEG", test::Jpeg(4000, 3000, false), 4000, 3000},
  };
  for (const auto& c : cases) {
    const rt::Bytes bytes(c.bytes.begin(), c.bytes.end());
    const int result = test::RunWithinMemory(std::size_t{384} << 20, [&] {
      img::Image image;
      const bool shown = image.DecodeToShow(bytes);
      if (shown != (c.width != 0)) return 1;
      if (shown && (image.GetWidth() != c.width || image.GetHeight() != c.height)) return 2;
      image.Destroy();
      const rt::Bytes bounded = img::WithinShownBound(bytes);
      if (bounded.empty() != !shown) return 3;
      img::Image again;
      if (shown && (!again.DecodeFromBin(bounded) || again.GetWidth() != c.width)) return 4;
      return 0;
    });
    EXPECT_EQ(result, 0) << c.name;
  }
}
