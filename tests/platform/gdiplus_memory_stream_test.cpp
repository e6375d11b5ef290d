#include "platform/gdiplus/memory_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiplusMemoryStream, ReadPeekSeekWrite) {
  gdiplus::HGlobal block = gdiplus::GlobalAlloc(4);
  ASSERT_EQ(gdiplus::GlobalSize(block), 4u);
  std::uint8_t* bytes = gdiplus::GlobalLock(block);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  gdiplus::GlobalUnlock(block);

  gdiplus::Stream* stream = gdiplus::CreateStreamOnHGlobal(block, false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(gdiplus::GetHGlobalFromStream(stream), block);
  std::uint8_t out[8] = {};
  EXPECT_EQ(stream->Peek(out, 2), 2u);
  EXPECT_EQ(stream->Position(), 0u);
  EXPECT_EQ(stream->Read(out, 8), 4u);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(stream->Read(out, 8), 0u);

  const struct {
    long long offset;
    int origin;
    long long position;
  } seeks[] = {{1, 0, 1}, {2, 1, 3}, {-1, 2, 3}, {-5, 1, -1}, {0, 3, -1}, {6, 0, 6}};
  for (const auto& s : seeks) {
    long long before = static_cast<long long>(stream->Position());
    EXPECT_EQ(stream->Seek(s.offset, s.origin), s.position) << s.offset << "," << s.origin;
    if (s.position < 0) {
      EXPECT_EQ(static_cast<long long>(stream->Position()), before);
    }
  }
  // Writing past the end grows the block, zero-filled, under the same handle.
  const std::uint8_t more[2] = {9, 9};
  EXPECT_EQ(stream->Write(more, 2), 2u);
  EXPECT_EQ(gdiplus::GlobalSize(block), 8u);
  EXPECT_EQ(block->bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 9, 9}));

  stream->AddRef();
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);
  gdiplus::GlobalFree(block);  // the stream did not own it
}

TEST(GdiplusMemoryStream, NullHandles) {
  EXPECT_EQ(gdiplus::CreateStreamOnHGlobal(nullptr, false), nullptr);
  EXPECT_EQ(gdiplus::GetHGlobalFromStream(nullptr), nullptr);
  EXPECT_EQ(gdiplus::GlobalLock(nullptr), nullptr);
  EXPECT_EQ(gdiplus::GlobalSize(nullptr), 0u);
  gdiplus::HGlobal empty = gdiplus::GlobalAlloc(0);
  EXPECT_EQ(gdiplus::GlobalLock(empty), nullptr);
  gdiplus::Stream* owner = gdiplus::CreateStreamOnHGlobal(empty, true);
  owner->Release();  // frees the block too; the sanitizer build checks it
}

}  // namespace
