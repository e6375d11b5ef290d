// Movable memory blocks and streams over them, standing in for the global
// memory handles and COM memory streams that the flat API's callers use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdiplus {

// A block keeps its handle while a stream over it grows it.
struct MemoryBlock {
  std::vector<std::uint8_t> bytes;
};
using HGlobal = MemoryBlock*;

// A zero-filled block of `size` bytes.
HGlobal GlobalAlloc(std::size_t size);
// The block's bytes (null for an empty block or a null handle).
std::uint8_t* GlobalLock(HGlobal block);
void GlobalUnlock(HGlobal block);
std::size_t GlobalSize(HGlobal block);
void GlobalFree(HGlobal block);

// A seekable stream over a block, counted by references as a COM stream is.
class Stream {
 public:
  Stream(HGlobal block, bool deleteOnRelease) : block_(block), deleteOnRelease_(deleteOnRelease) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  unsigned AddRef() { return ++references_; }
  // Drops a reference; the last one deletes the stream (and the block when
  // the stream was made to own it).
  unsigned Release();

  HGlobal Block() const { return block_; }
  std::size_t Size() const { return block_->bytes.size(); }
  std::size_t Position() const { return position_; }
  // Copies up to `size` bytes from the position; Read advances, Peek does not.
  std::size_t Read(void* out, std::size_t size);
  std::size_t Peek(void* out, std::size_t size) const;
  // Writes at the position, growing the block as needed.
  std::size_t Write(const void* in, std::size_t size);
  // origin 0 = start, 1 = position, 2 = end; the new position, or -1 (and no
  // move) when it would fall before the start.
  long long Seek(long long offset, int origin);

 private:
  ~Stream();
  HGlobal block_;
  bool deleteOnRelease_;
  std::size_t position_ = 0;
  unsigned references_ = 1;
};

// A stream (one reference, position 0) over `block`; null for a null block.
Stream* CreateStreamOnHGlobal(HGlobal block, bool deleteOnRelease);
// The block under a stream; null for a null stream.
HGlobal GetHGlobalFromStream(Stream* stream);

}  // namespace gdiplus
