// A memory stream over a movable memory block: images are loaded from bytes
// and encoded into bytes through it.
#pragma once
#include <cstddef>
#include <optional>

#include "platform/gdiplus/memory_stream.h"
#include "platform/runtime/types.h"

class HGlobalStream {
 public:
  HGlobalStream() = default;
  // Copies would release one block twice.
  HGlobalStream(const HGlobalStream&) = delete;
  HGlobalStream& operator=(const HGlobalStream&) = delete;
  ~HGlobalStream() { Finalize(); }

  // Releases what the object holds, then makes a block of `size` bytes (at
  // most the bytes' length; all of them when omitted) holding the bytes and a
  // stream over it at position 0. Returns the stream.
  gdiplus::Stream* Create(const rt::Bytes& bytes = {}, std::optional<std::size_t> size = std::nullopt);
  // Releases the stream and frees the block.
  void Release();
  std::size_t GetSize() const { return gdiplus::GlobalSize(block_); }
  gdiplus::Stream* GetStream() const { return stream_; }
  gdiplus::HGlobal GetHGlobal() const { return block_; }
  // Takes `stream` and its block over (no reference added); true when the
  // stream has a block.
  bool Attach(gdiplus::Stream* stream);
  // A copy of the whole block.
  rt::Bytes GetAllBytes() const;

 private:
  void Finalize() { Release(); }

  gdiplus::HGlobal block_ = nullptr;
  std::uint8_t* locked_ = nullptr;
  gdiplus::Stream* stream_ = nullptr;
};
