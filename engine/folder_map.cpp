#include "engine/folder_map.h"

#include <algorithm>

namespace engine {

void FolderMap::Clear() {
  keys_.clear();
  folders_.clear();
  keys_.shrink_to_fit();
  folders_.shrink_to_fit();
  removed_ = 0;
}

void FolderMap::Set(std::vector<std::pair<uint64_t, uint32_t>> pairs) {
  if (pairs.empty() && removed_ == 0) return;
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint64_t> keys;
  std::vector<uint32_t> folders;
  keys.reserve(size() + pairs.size());
  folders.reserve(size() + pairs.size());
  size_t k = 0, p = 0;
  while (k < keys_.size() || p < pairs.size()) {
    if (p == pairs.size() || (k < keys_.size() && keys_[k] < pairs[p].first)) {
      if (folders_[k] != kAbsent) keys.push_back(keys_[k]), folders.push_back(folders_[k]);
      ++k;
      continue;
    }
    if (k < keys_.size() && keys_[k] == pairs[p].first) ++k;  // replaced
    while (p + 1 < pairs.size() && pairs[p + 1].first == pairs[p].first) ++p;  // the last one wins
    keys.push_back(pairs[p].first);
    folders.push_back(pairs[p].second);
    ++p;
  }
  keys_.swap(keys);
  folders_.swap(folders);
  removed_ = 0;
}

void FolderMap::Set(uint64_t key, uint32_t folder) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  size_t at = it - keys_.begin();
  if (it != keys_.end() && *it == key) {
    removed_ -= folders_[at] == kAbsent;
    folders_[at] = folder;
    return;
  }
  keys_.insert(it, key);
  folders_.insert(folders_.begin() + at, folder);
}

uint32_t FolderMap::Find(uint64_t key) const {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  return it != keys_.end() && *it == key ? folders_[it - keys_.begin()] : kAbsent;
}

void FolderMap::Erase(uint64_t key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key || folders_[it - keys_.begin()] == kAbsent) return;
  folders_[it - keys_.begin()] = kAbsent;
  if (++removed_ <= keys_.size() / 2) return;
  Set({});  // sweeps the marked ones out (a merge with nothing)
}

}  // namespace engine
