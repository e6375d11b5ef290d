#include "engine/compact.h"

#include "engine/order.h"

namespace engine {

Index Compact(const Index& old, std::vector<uint32_t>& folder_map) {
  std::vector<uint32_t> id_map(old.Count(), kNone);
  uint32_t live = 0;
  size_t bytes = 0;
  for (uint32_t id = 0; id < old.Count(); ++id) {
    if (old.flags[id] & kDead) continue;
    id_map[id] = live++;
    bytes += old.fold_off[id + 1] - old.fold_off[id];
  }
  folder_map.assign(old.Folders(), kNone);
  uint32_t folders = 0;
  for (uint32_t f = 0; f < old.Folders(); ++f)
    if (old.LiveFolder(f)) folder_map[f] = folders++;

  // Before the first dead entry, ids and folder numbers stay as they are
  // (a folder comes before what it holds), and so do the blocks' triples:
  // that part is copied whole.
  uint32_t same = 0;
  while (same < old.Count() && !(old.flags[same] & kDead)) ++same;
  Index out;
  out.Reserve(live, bytes, folders);
  out.folded.assign(old.folded, 0, old.fold_off[same]);
  out.fold_off.assign(old.fold_off.begin(), old.fold_off.begin() + same + 1);
  out.parent.assign(old.parent.begin(), old.parent.begin() + same);
  out.size.assign(old.size.begin(), old.size.begin() + same);
  out.flags.assign(old.flags.begin(), old.flags.begin() + same);
  for (const auto& [id, value] : old.big_size)
    if (id < same) out.big_size[id] = value;
  for (uint32_t id = same; id < old.Count(); ++id) {
    uint32_t to = id_map[id];
    if (to == kNone) continue;
    out.folded.append(old.folded, old.fold_off[id], old.fold_off[id + 1] - old.fold_off[id]);
    out.fold_off.push_back(static_cast<uint32_t>(out.folded.size()));
    out.parent.push_back(old.parent[id] == kNone ? kNone : folder_map[old.parent[id]]);  // a live entry's folder lives
    out.size.push_back(old.size[id]);
    if (old.size[id] == kBigSize) out.big_size[to] = old.big_size.at(id);
    out.flags.push_back(old.flags[id]);
  }
  for (uint32_t f = 0; f < old.Folders(); ++f) {
    if (folder_map[f] == kNone) continue;
    out.folder_entry.push_back(id_map[old.folder_entry[f]]);
    out.folder_mtime.push_back(old.folder_mtime[f]);
    out.folder_ino.push_back(old.folder_ino[f]);
  }
  std::vector<uint32_t> by_name = old.by_name.Flatten();
  for (uint32_t& id : by_name) id = id_map[id];  // the name order holds live entries only
  out.by_name.Assign(by_name);
  out.folder_order.reserve(folders);
  for (uint32_t f : old.folder_order)
    if (folder_map[f] != kNone) out.folder_order.push_back(folder_map[f]);
  PlaceFolders(out.folder_order, folders, out.folder_pos);
  out.CountChildren();
  size_t kept_blocks = old.HasGrams() ? same / kGramBlock : 0;
  out.grams.assign(old.grams.begin(), old.grams.begin() + kept_blocks * kGramWords);
  out.MakeGrams(kept_blocks);
  out.linked = old.linked;
  out.linked.Renumber(id_map);
  return out;
}

}  // namespace engine
