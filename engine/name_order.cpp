/*
 * Keeps entry ids in name order as a list of shared, read-only blocks. Assign cuts a fully ordered
 * vector into blocks, and Flatten joins them back into one vector. With builds a new order from an
 * old one plus ordered additions and present removals; it copies and rebuilds only the blocks
 * those ids fall into and shares every other block by pointer. Each block stays sorted under the
 * caller's less, and the blocks follow one another in order, which With's binary search over block
 * ends depends on.
 */
#include "engine/name_order.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

// Cuts an ordered run into blocks of about kBlock ids each.
void AppendBlocks(const uint32_t* ids, size_t n, std::vector<std::shared_ptr<const NameOrder::Block>>& out) {
  if (n == 0) return;
  // Each of the pieces gets n / pieces ids, with the remainder spread by the integer bounds: n =
  // 2500 gives 2 blocks of 1250, and n = 500 gives one block of 500.
  size_t pieces = std::max<size_t>(1, n / NameOrder::kBlock);
  for (size_t p = 0; p < pieces; ++p)
    out.push_back(std::make_shared<const NameOrder::Block>(ids + n * p / pieces, ids + n * (p + 1) / pieces));
}

}  // namespace

void NameOrder::Assign(const std::vector<uint32_t>& ids) {
  blocks_.clear();
  AppendBlocks(ids.data(), ids.size(), blocks_);
  size_ = ids.size();
}

std::vector<uint32_t> NameOrder::Flatten() const {
  std::vector<uint32_t> out;
  out.reserve(size_);
  for (const auto& b : blocks_) out.insert(out.end(), b->begin(), b->end());
  return out;
}

NameOrder NameOrder::With(const std::vector<uint32_t>& added, const std::vector<uint32_t>& removed,
                          const Less& less) const {
  NameOrder out;
  // The new size comes from counts alone, so it holds only when no added id is already present and
  // every removed id is.
  out.size_ = size_ + added.size() - removed.size();
  if (blocks_.empty()) {
    // With no blocks yet, the added ids become the whole order; removed must be empty here.
    out.Assign(added);
    return out;
  }
  // The block an id belongs to: the first whose last id does not come before it.
  auto block_of = [&](uint32_t id) {
    auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                   [&](const std::shared_ptr<const Block>& b) { return less(b->back(), id); });
    // An id after every block's last id goes to the last block. With two blocks, partition_point
    // returns 2, which is clamped to 1.
    return std::min<size_t>(it - blocks_.begin(), blocks_.size() - 1);
  };
  struct Touch {
    std::vector<uint32_t> added, removed;
  };
  std::map<size_t, Touch> touched;
  // Because added is in order, each block's list of added ids is in order too, which std::merge
  // below needs. Removed ids may come in any order, because each one is found with its own
  // lower_bound.
  for (uint32_t id : added) touched[block_of(id)].added.push_back(id);
  for (uint32_t id : removed) touched[block_of(id)].removed.push_back(id);

  size_t next = 0;
  for (auto& [b, touch] : touched) {
    // The map visits touched blocks in ascending index, so the untouched blocks between them are
    // copied in place as shared pointers.
    out.blocks_.insert(out.blocks_.end(), blocks_.begin() + next, blocks_.begin() + b);
    next = b + 1;
    Block kept = *blocks_[b];
    for (uint32_t id : touch.removed) {
      auto it = std::lower_bound(kept.begin(), kept.end(), id, less);
      if (it != kept.end() && *it == id) kept.erase(it);
    }
    Block merged;
    merged.reserve(kept.size() + touch.added.size());
    std::merge(kept.begin(), kept.end(), touch.added.begin(), touch.added.end(), std::back_inserter(merged), less);
    // A block grown past 2 * kBlock is cut again. A block left empty is dropped, so block_of never
    // calls back() on an empty block.
    if (merged.size() > 2 * kBlock)
      AppendBlocks(merged.data(), merged.size(), out.blocks_);
    else if (!merged.empty())
      out.blocks_.push_back(std::make_shared<const Block>(std::move(merged)));
  }
  out.blocks_.insert(out.blocks_.end(), blocks_.begin() + next, blocks_.end());
  return out;
}

}  // namespace engine
