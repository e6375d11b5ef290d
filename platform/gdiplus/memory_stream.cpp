#include "platform/gdiplus/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace gdiplus {

HGlobal GlobalAlloc(std::size_t size) {
  auto* block = new MemoryBlock;
  block->bytes.assign(size, 0);
  return block;
}

std::uint8_t* GlobalLock(HGlobal block) {
  if (!block || block->bytes.empty()) return nullptr;
  return block->bytes.data();
}

void GlobalUnlock(HGlobal) {}

std::size_t GlobalSize(HGlobal block) { return block ? block->bytes.size() : 0; }

void GlobalFree(HGlobal block) { delete block; }

unsigned Stream::Release() {
  unsigned left = --references_;
  if (left == 0) delete this;
  return left;
}

Stream::~Stream() {
  if (deleteOnRelease_) GlobalFree(block_);
}

std::size_t Stream::Peek(void* out, std::size_t size) const {
  const auto& bytes = block_->bytes;
  if (position_ >= bytes.size()) return 0;
  std::size_t n = std::min(size, bytes.size() - position_);
  std::memcpy(out, bytes.data() + position_, n);
  return n;
}

std::size_t Stream::Read(void* out, std::size_t size) {
  std::size_t n = Peek(out, size);
  position_ += n;
  return n;
}

std::size_t Stream::Write(const void* in, std::size_t size) {
  auto& bytes = block_->bytes;
  if (size == 0) return 0;
  if (position_ + size > bytes.size()) bytes.resize(position_ + size, 0);
  std::memcpy(bytes.data() + position_, in, size);
  position_ += size;
  return size;
}

long long Stream::Seek(long long offset, int origin) {
  long long base = 0;
  if (origin == 1) {
    base = static_cast<long long>(position_);
  } else if (origin == 2) {
    base = static_cast<long long>(block_->bytes.size());
  } else if (origin != 0) {
    return -1;
  }
  long long target = base + offset;
  if (target < 0) return -1;
  position_ = static_cast<std::size_t>(target);
  return target;
}

Stream* CreateStreamOnHGlobal(HGlobal block, bool deleteOnRelease) {
  return block ? new Stream(block, deleteOnRelease) : nullptr;
}

HGlobal GetHGlobalFromStream(Stream* stream) { return stream ? stream->Block() : nullptr; }

}  // namespace gdiplus
