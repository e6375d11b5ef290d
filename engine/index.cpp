#include "engine/index.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "engine/pool.h"

namespace engine {
namespace {

// Asks for the pages of bytes [from, to) past base to be there (rounded
// out to whole pages: those already there stay as they are).
void PrefaultBytes(const void* base, size_t from, size_t to) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t a = (reinterpret_cast<uintptr_t>(base) + from) & ~(page - 1);
  uintptr_t b = reinterpret_cast<uintptr_t>(base) + to;
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);  // older kernels: faults as before
}

// Calls fn(array, its grown copy, the size it needs) for each array
// queries read that an update appends to.
template <typename I, typename G, typename F>
void EachAppended(I& index, G& g, size_t entries, size_t name_bytes, size_t folders, F fn) {
  size_t n = index.Count() + entries, f = index.Folders() + folders;
  fn(index.folded, g.folded, index.folded.size() + name_bytes);
  fn(index.fold_off, g.fold_off, n + 1);
  fn(index.parent, g.parent, n);
  fn(index.size, g.size, n);
  fn(index.flags, g.flags, n);
  fn(index.folder_entry, g.folder_entry, f);
  fn(index.folder_mtime, g.folder_mtime, f);
  fn(index.folder_ino, g.folder_ino, f);
  fn(index.grams, g.grams, (n + kGramBlock - 1) / kGramBlock * kGramWords);
}

}  // namespace

void Index::Prefault(const Growth& g, size_t entries, size_t name_bytes, size_t folders) const {
  EachAppended(*this, g, entries, name_bytes, folders, [&](const auto& mine, const auto& grown, size_t needed) {
    const auto& v = g.any ? grown : mine;
    size_t unit = sizeof(v[0]), to = std::min(v.capacity(), needed);
    if (to > mine.size()) PrefaultBytes(v.data(), mine.size() * unit, to * unit);
  });
}

void Index::SetSize(uint32_t id, uint64_t value) {
  if (size[id] == kBigSize && value < kBigSize) big_size.erase(id);
  if (value >= kBigSize) big_size[id] = value;
  size[id] = static_cast<uint32_t>(std::min<uint64_t>(value, kBigSize));
}

std::string Index::Name(uint32_t id) const {
  std::string_view f = Folded(id);
  std::string name(f);
  if (!(flags[id] & kRawName)) return name;
  const char* tail = f.data() + f.size() + 1;
  const char* end = folded.data() + fold_off[id + 1];
  if (tail < end && *tail == 2) return std::string(tail + 1, end);
  for (const char* p = tail + 1; p < end; ++p) {
    size_t k = static_cast<uint8_t>(*p) - size_t(1);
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

uint32_t Index::RootOf(uint32_t folder) const {
  while (parent[folder_entry[folder]] != kNone) folder = parent[folder_entry[folder]];
  return folder;
}

void Index::Children(uint32_t folder, std::vector<uint32_t>& out) const {
  for (uint32_t id = child_first[folder], end = id + child_count[folder]; id < end; ++id)
    if (!(flags[id] & kDead)) out.push_back(id);
  auto more = more_children.find(folder);
  if (more == more_children.end()) return;
  for (uint32_t id : more->second)
    if (!(flags[id] & kDead)) out.push_back(id);
}

void Index::NoteChild(uint32_t folder, uint32_t id) {
  if (child_count[folder] == 0) child_first[folder] = id;
  if (child_first[folder] + child_count[folder] == id)
    ++child_count[folder];
  else
    more_children[folder].push_back(id);
}

uint32_t Index::Add(std::string_view name, std::string_view folded_name, uint32_t parent_folder, uint64_t entry_size,
                    uint8_t entry_flags, int64_t mtime, uint64_t ino, uint32_t* folder) {
  uint32_t id = Count();
  folded.append(folded_name);
  folded += '\0';
  if (name != folded_name) {
    entry_flags |= kRawName;
    // Most shown names differ only by upper-case letters: keep their places
    // (plus one: no byte after the zero is zero, so an entry holds one).
    bool case_only = name.size() == folded_name.size() && name.size() <= 255;
    for (size_t k = 0; case_only && k < name.size(); ++k)
      case_only = name[k] == folded_name[k] || (name[k] >= 'A' && name[k] <= 'Z' && folded_name[k] == name[k] + 32);
    if (case_only) {
      folded += '\1';
      for (size_t k = 0; k < name.size(); ++k)
        if (name[k] != folded_name[k]) folded += static_cast<char>(k + 1);
    } else {
      folded += '\2';
      folded.append(name);
    }
  }
  fold_off.push_back(static_cast<uint32_t>(folded.size()));
  parent.push_back(parent_folder);
  size.push_back(0);
  SetSize(id, entry_size);
  flags.push_back(entry_flags);
  if (parent_folder != kNone && parent_folder < Folders()) NoteChild(parent_folder, id);
  if (entry_flags & kFolder) {
    if (folder) *folder = Folders();
    folder_entry.push_back(id);
    folder_mtime.push_back(mtime);
    folder_ino.push_back(ino);
    folder_pos.push_back(kNone);
    child_first.push_back(0);
    child_count.push_back(0);
  }
  return id;
}

void Index::Append(const Index& staged, const std::vector<uint32_t>& outer_parent) {
  uint32_t base_id = Count(), base_folder = Folders();
  uint32_t base_off = static_cast<uint32_t>(folded.size());
  folded.append(staged.folded);
  for (uint32_t i = 1; i <= staged.Count(); ++i) fold_off.push_back(base_off + staged.fold_off[i]);
  for (uint32_t i = 0; i < staged.Count(); ++i)
    parent.push_back(staged.parent[i] == kNone ? outer_parent[i] : staged.parent[i] + base_folder);
  size.insert(size.end(), staged.size.begin(), staged.size.end());
  for (const auto& [id, value] : staged.big_size) big_size[base_id + id] = value;
  flags.insert(flags.end(), staged.flags.begin(), staged.flags.end());
  for (uint32_t f = 0; f < staged.Folders(); ++f) {
    folder_entry.push_back(staged.folder_entry[f] + base_id);
    child_first.push_back(staged.child_first[f] + base_id);
    child_count.push_back(staged.child_count[f]);
  }
  for (const auto& [f, ids] : staged.more_children)
    for (uint32_t id : ids) more_children[f + base_folder].push_back(id + base_id);
  linked.Append(staged.linked, base_id);
  folder_mtime.insert(folder_mtime.end(), staged.folder_mtime.begin(), staged.folder_mtime.end());
  folder_ino.insert(folder_ino.end(), staged.folder_ino.begin(), staged.folder_ino.end());
  folder_pos.resize(Folders(), kNone);
  for (uint32_t i = 0; i < staged.Count(); ++i)
    if (staged.parent[i] == kNone) NoteChild(outer_parent[i], base_id + i);
}

Growth Index::Grow(size_t entries, size_t name_bytes, size_t folders) const {
  Growth g;
  EachAppended(*this, g, entries, name_bytes, folders,
               [&](const auto& mine, auto&, size_t needed) { g.any = g.any || mine.capacity() < needed; });
  if (g.any) EachAppended(*this, g, entries, name_bytes, folders, [](const auto& mine, auto& grown, size_t needed) {
    grown.reserve(std::max(needed, mine.size() + mine.size() / 8 + 1024));
    grown.assign(mine.begin(), mine.end());
  });
  return g;
}

void Index::Use(Growth& g) {
  if (g.any) EachAppended(*this, g, 0, 0, 0, [](auto& mine, auto& grown, size_t) { mine.swap(grown); });
}

void Index::Reserve(size_t entries, size_t name_bytes, size_t folders) {
  folded.reserve(name_bytes + entries);
  fold_off.reserve(entries + 1);
  parent.reserve(entries);
  size.reserve(entries);
  flags.reserve(entries);
  folder_entry.reserve(folders);
  folder_mtime.reserve(folders);
  folder_ino.reserve(folders);
  folder_pos.reserve(folders);
  child_first.reserve(folders);
  child_count.reserve(folders);
}

void Index::ShrinkToFit() {
  folded.shrink_to_fit();
  fold_off.shrink_to_fit();
  parent.shrink_to_fit();
  size.shrink_to_fit();
  flags.shrink_to_fit();
  folder_entry.shrink_to_fit();
  folder_mtime.shrink_to_fit();
  folder_ino.shrink_to_fit();
  grams.shrink_to_fit();
  folder_pos.shrink_to_fit();
  child_first.shrink_to_fit();
  child_count.shrink_to_fit();
}

void Index::MakeGrams(size_t first_block) {
  size_t blocks = (size_t(Count()) + kGramBlock - 1) / kGramBlock;
  first_block = std::min(first_block, blocks);
  grams.resize(first_block * kGramWords);
  grams.resize(blocks * kGramWords, 0);
  size_t todo = blocks - first_block;
  size_t parts = std::max<size_t>(1, std::min<size_t>(PoolSize() * 4, todo / 64));
  ParallelFor(parts, [&](size_t part) {
    for (size_t b = first_block + todo * part / parts; b < first_block + todo * (part + 1) / parts; ++b)
      for (uint32_t id = b * kGramBlock, end = std::min<uint32_t>(Count(), id + kGramBlock); id < end; ++id)
        AddGrams(Folded(id), &grams[b * kGramWords]);
  });
}

void Index::CountChildren() {
  child_first.assign(Folders(), 0);
  child_count.assign(Folders(), 0);
  more_children.clear();
  dead = 0;
  for (uint32_t id = 0; id < Count(); ++id) {
    if (parent[id] != kNone) NoteChild(parent[id], id);
    dead += (flags[id] & kDead) != 0;
  }
}

void Index::AddToFolders(uint32_t folder, int64_t delta) {
  for (uint32_t f = folder; f != kNone; f = parent[folder_entry[f]]) SetSize(folder_entry[f], Size(folder_entry[f]) + delta);
}

int CompareNames(const Index& a, uint32_t ia, const Index& b, uint32_t ib) {
  int c = a.Folded(ia).compare(b.Folded(ib));
  if (c != 0 || !((a.flags[ia] | b.flags[ib]) & kRawName)) return c;
  return a.Name(ia).compare(b.Name(ib));
}

bool NameLess(const Index& index, uint32_t a, uint32_t b) {
  int c = CompareNames(index, a, index, b);
  return c != 0 ? c < 0 : a < b;
}

}  // namespace engine
