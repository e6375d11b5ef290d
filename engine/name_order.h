#pragma once
// The live entries in name order, kept presorted so that a query takes its
// hits in order instead of sorting them. The ids sit in blocks of about
// kBlock; a change copies only the blocks it touches and the writer swaps
// the new block list in under the lock, so the lock is held for a swap.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class NameOrder {
 public:
  using Block = std::vector<uint32_t>;
  using Less = std::function<bool(uint32_t, uint32_t)>;
  static constexpr size_t kBlock = 1024;

  // ids must already be in order.
  void Assign(const std::vector<uint32_t>& ids);
  std::vector<uint32_t> Flatten() const;
  size_t size() const { return size_; }
  const std::vector<std::shared_ptr<const Block>>& blocks() const { return blocks_; }

  // A copy with `added` (in order, none present) put in place and `removed`
  // (all present) taken out; the blocks nothing touches are shared.
  NameOrder With(const std::vector<uint32_t>& added, const std::vector<uint32_t>& removed, const Less& less) const;

 private:
  std::vector<std::shared_ptr<const Block>> blocks_;
  size_t size_ = 0;
};

}  // namespace engine
