#include "engine/index.h"

#include <algorithm>
#include <cstring>

namespace engine {

std::string Index::Name(uint32_t id) const {
  std::string_view f = Folded(id);
  std::string name(f);
  if (!(flags[id] & kRawName)) return name;
  const char* tail = f.data() + f.size() + 1;
  const char* end = folded.data() + fold_off[id + 1];
  if (tail < end && *tail == 2) return std::string(tail + 1, end);
  for (const char* p = tail + 1; p < end; ++p) {
    uint8_t k = static_cast<uint8_t>(*p);
    if (k < name.size() && name[k] >= 'a' && name[k] <= 'z') name[k] -= 32;
  }
  return name;
}

uint32_t Index::FolderOf(uint32_t entry) const {
  auto it = std::lower_bound(folder_entry.begin(), folder_entry.end(), entry);
  if (it == folder_entry.end() || *it != entry) return kNone;
  return static_cast<uint32_t>(it - folder_entry.begin());
}

std::string Index::FolderPath(uint32_t folder) const {
  std::vector<std::string> parts;
  for (uint32_t f = folder; f != kNone; f = parent[folder_entry[f]]) parts.push_back(Name(folder_entry[f]));
  std::string path;
  for (size_t k = parts.size(); k-- > 0;) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += parts[k];
  }
  return path;
}

std::string Index::FullPath(uint32_t id) const {
  if (parent[id] == kNone) return Name(id);
  std::string path = FolderPath(parent[id]);
  if (path.back() != '/') path += '/';
  path += Name(id);
  return path;
}

uint32_t Index::Add(std::string_view name, std::string_view folded_name, uint32_t parent_folder, uint64_t entry_size,
                    uint8_t entry_flags, int64_t mtime, uint64_t ino, uint32_t* folder) {
  uint32_t id = Count();
  if (fold_off.empty()) fold_off.push_back(0);
  folded.append(folded_name);
  folded += '\0';
  if (name != folded_name) {
    entry_flags |= kRawName;
    // Most shown names differ only by upper-case letters: keep their places.
    bool case_only = name.size() == folded_name.size() && name.size() <= 255;
    for (size_t k = 0; case_only && k < name.size(); ++k)
      case_only = name[k] == folded_name[k] || (name[k] >= 'A' && name[k] <= 'Z' && folded_name[k] == name[k] + 32);
    if (case_only) {
      folded += '\1';
      for (size_t k = 0; k < name.size(); ++k)
        if (name[k] != folded_name[k]) folded += static_cast<char>(k);
    } else {
      folded += '\2';
      folded.append(name);
    }
  }
  fold_off.push_back(static_cast<uint32_t>(folded.size()));
  parent.push_back(parent_folder);
  size.push_back(entry_size);
  flags.push_back(entry_flags);
  name_rank.push_back(kNone);
  if (entry_flags & kFolder) {
    if (folder) *folder = static_cast<uint32_t>(folder_entry.size());
    folder_entry.push_back(id);
    folder_mtime.push_back(mtime);
    folder_ino.push_back(ino);
    folder_rank.push_back(kNone);
  }
  return id;
}

void Index::Reserve(size_t entries, size_t name_bytes, size_t folders) {
  folded.reserve(name_bytes + entries);
  fold_off.reserve(entries + 1);
  parent.reserve(entries);
  size.reserve(entries);
  flags.reserve(entries);
  name_rank.reserve(entries);
  folder_entry.reserve(folders);
  folder_mtime.reserve(folders);
  folder_ino.reserve(folders);
  folder_rank.reserve(folders);
}

void Index::ShrinkToFit() {
  folded.shrink_to_fit();
  fold_off.shrink_to_fit();
  parent.shrink_to_fit();
  size.shrink_to_fit();
  flags.shrink_to_fit();
  name_rank.shrink_to_fit();
  folder_entry.shrink_to_fit();
  folder_mtime.shrink_to_fit();
  folder_ino.shrink_to_fit();
  folder_rank.shrink_to_fit();
}

void Index::SumFolderSizes() {
  // Children come after their folder, so one backward pass sums bottom-up.
  for (uint32_t id = Count(); id-- > 0;) {
    if ((flags[id] & kDead) || parent[id] == kNone) continue;
    size[folder_entry[parent[id]]] += size[id];
  }
}

void Index::AddToFolders(uint32_t folder, int64_t delta) {
  for (uint32_t f = folder; f != kNone; f = parent[folder_entry[f]]) size[folder_entry[f]] += delta;
}

void Index::BuryOrphans(uint32_t first_id, std::vector<uint32_t>& buried) {
  for (uint32_t id = first_id; id < Count(); ++id) {
    if (parent[id] == kNone || (flags[id] & kDead) || !(flags[folder_entry[parent[id]]] & kDead)) continue;
    flags[id] |= kDead;
    if (flags[id] & kFolder) buried.push_back(FolderOf(id));
  }
}

bool NameLess(const Index& index, uint32_t a, uint32_t b) {
  int c = index.Folded(a).compare(index.Folded(b));
  if (c != 0) return c < 0;
  c = index.Name(a).compare(index.Name(b));
  if (c != 0) return c < 0;
  return a < b;
}

}  // namespace engine
