#include "graphics/gdi_stream.h"

#include <algorithm>
#include <cstring>

gdiplus::Stream* HGlobalStream::Create(const rt::Bytes& bytes, std::optional<std::size_t> size) {
  Release();
  // A size beyond the bytes would copy from past their end.
  std::size_t n = std::min(size.value_or(bytes.size()), bytes.size());
  block_ = gdiplus::GlobalAlloc(n);
  stream_ = gdiplus::CreateStreamOnHGlobal(block_, false);
  locked_ = gdiplus::GlobalLock(block_);
  if (n > 0) std::memcpy(locked_, bytes.data(), n);
  gdiplus::GlobalUnlock(block_);
  return stream_;
}

void HGlobalStream::Release() {
  if (!stream_) return;
  stream_->Release();
  gdiplus::GlobalFree(block_);
  block_ = nullptr;
  stream_ = nullptr;
  locked_ = nullptr;
}

bool HGlobalStream::Attach(gdiplus::Stream* stream) {
  Release();
  stream_ = stream;
  block_ = gdiplus::GetHGlobalFromStream(stream);
  return block_ != nullptr;
}

rt::Bytes HGlobalStream::GetAllBytes() const {
  const std::uint8_t* data = gdiplus::GlobalLock(block_);
  rt::Bytes copy(data, data + gdiplus::GlobalSize(block_));
  gdiplus::GlobalUnlock(block_);
  return copy;
}
