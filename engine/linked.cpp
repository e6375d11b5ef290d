#include "engine/linked.h"

#include <algorithm>

#include "engine/index.h"

namespace engine {
namespace {

// Inodes kept with no name of ours (changed through names outside our
// folders, looked for and not found) before they are all let go.
constexpr size_t kMaxWithoutNames = 65536;

}  // namespace

void LinkedFiles::Note(uint32_t id, uint64_t ino, uint32_t links) {
  auto had = inode_of_.find(id);
  if (had != inode_of_.end() && had->second != ino) Forget(id);
  Names& names = by_inode_[ino];
  names.links = std::max(names.links, links);
  if (inode_of_.emplace(id, ino).second) names.ids.push_back(id);
}

void LinkedFiles::Forget(uint32_t id) {
  auto had = inode_of_.find(id);
  if (had == inode_of_.end()) return;
  auto names = by_inode_.find(had->second);
  inode_of_.erase(had);
  if (names == by_inode_.end()) return;
  std::erase(names->second.ids, id);
  if (names->second.ids.empty()) by_inode_.erase(names);
}

const LinkedFiles::Names* LinkedFiles::Find(uint64_t ino) const {
  auto it = by_inode_.find(ino);
  return it == by_inode_.end() ? nullptr : &it->second;
}

void LinkedFiles::LookedFor(uint64_t ino, uint32_t links, bool whole) {
  if (by_inode_.size() > inode_of_.size() + kMaxWithoutNames)
    std::erase_if(by_inode_, [](const auto& entry) { return entry.second.ids.empty(); });
  Names& names = by_inode_[ino];
  names.links = std::max(names.links, links);
  (whole ? names.looked_for : names.tried) = std::max(whole ? names.looked_for : names.tried, links);
}

bool LinkedFiles::Missing(uint64_t ino, uint32_t links, bool nearest) const {
  const Names* names = Find(ino);
  if (!names) return links > 0;
  return names->ids.size() < links && names->looked_for < links && (!nearest || names->tried < links);
}

void LinkedFiles::Renumber(const std::vector<uint32_t>& id_map) {
  std::unordered_map<uint32_t, uint64_t> inode_of;
  for (auto it = by_inode_.begin(); it != by_inode_.end();) {
    std::vector<uint32_t>& ids = it->second.ids;
    bool had = !ids.empty();
    std::erase_if(ids, [&](uint32_t& id) { return id >= id_map.size() || (id = id_map[id]) == kNone; });
    for (uint32_t id : ids) inode_of.emplace(id, it->first);
    it = had && ids.empty() ? by_inode_.erase(it) : std::next(it);
  }
  inode_of_.swap(inode_of);
}

void LinkedFiles::Append(const LinkedFiles& staged, uint32_t base) {
  for (const auto& [ino, names] : staged.by_inode_)
    for (uint32_t id : names.ids) Note(base + id, ino, names.links);
}

}  // namespace engine
