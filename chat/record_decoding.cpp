/*
 * Turns a record's fields into files in the resource folder. A RecordFiles gathers, through
 * AddFiles, AddFile and AddReplacement, the files split from the fields and the replacements that
 * point the HTML at their new names, while checking counts and byte bounds over the whole record.
 * Place then makes every replacement in one walk and only afterwards writes the files, deleting
 * earlier ones if a write fails. The free helpers bound record text, list marker items and map
 * results to error codes.
 */
#include "record_decoding.h"

#include <algorithm>
#include <cstdint>

#include "chat_view_globals.h"
#include "packed_texts.h"
#include "platform/runtime/files.h"
#include "replace_at_once.h"

namespace chat {

bool RecordText(ByteView field, rt::Text& text) {
  // Copying one byte past the bound is enough to tell a longer field apart without copying all of
  // it.
  text = PieceText(field.first(std::min(field.size(), kMaxRecordHtml + 1)));
  return text.size() <= kMaxRecordHtml;
}

std::vector<rt::Text> ItemsBetween(const rt::Text& html, MarkerPair markers) {
  std::vector<rt::Text> items;
  FindAllBetween(html, markers.left, markers.right, items);
  return items;
}

bool ReplaceWithinBounds(const rt::Text& html, const std::vector<TextPair>& pairs, rt::Text& out) {
  // The distinct find texts are summed first, so an oversized set is rejected before ReplaceAtOnce
  // builds its matcher from it.
  return FindTextBytes(pairs) <= kMaxReferenceBytes && ReplaceAtOnce(html, pairs, kMaxDecodedHtml, out);
}

int ErrorCode(PlaceResult result, const PlaceCodes& codes) {
  switch (result) {
    case PlaceResult::kOk: return -1;
    case PlaceResult::kCount: return codes.count;
    case PlaceResult::kReferences: return codes.references;
    // kTooLarge, like any value outside these cases, falls out of the switch to codes.tooLarge.
    case PlaceResult::kTooLarge: break;
    case PlaceResult::kWriteFailed: return codes.writeFailed;
    case PlaceResult::kEmpty: return codes.empty;
  }
  return codes.tooLarge;
}

RecordFiles::RecordFiles(rt::Text folder) : folder_(std::move(folder)), stamp_(TimestampText()) {}

rt::Text RecordFiles::FreeName(const rt::Text& stem, const rt::Text& extension) {
  const auto name = [&](std::uint64_t n) { return stem + (n == 1 ? rt::Text() : "_" + std::to_string(n)) + extension; };
  const auto taken = [&](std::uint64_t n) {
    const rt::Text candidate = name(n);
    return taken_.count(candidate) || rt::FileExists(candidate);
  };
  // Suffixes double until one is free, then the step between the last taken
  // and that one is halved: a free name in a few looks however many are
  // taken, the first free one of an unbroken run.
  std::uint64_t low = 0, high = 1;  // name(low) taken (0: none before the first), name(high) free
  // For example, with suffixes 1, 2 and 3 taken, high goes 1, 2, then 4 (free) with low at 2.
  // Middle 3 is taken, so low becomes 3, and the name with "_4" is returned.
  while (taken(high)) {
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (taken(middle)) low = middle;
    else high = middle;
  }
  rt::Text free = name(high);
  // Recording the name keeps later files of this record off it, even though nothing is on disk
  // before Place.
  taken_.insert(free);
  return free;
}

PlaceResult RecordFiles::Count(std::size_t files, std::size_t bytes) {
  // The totals run over every call for the record, so the bounds apply to the record as a whole.
  // They stay raised even when kTooLarge is returned.
  fileCount_ += files;
  fileBytes_ += bytes;
  return fileCount_ > kMaxRecordFiles || fileBytes_ > kMaxRecordFileBytes ? PlaceResult::kTooLarge
                                                                          : PlaceResult::kOk;
}

PlaceResult RecordFiles::AddFiles(ByteView field, std::string_view separator, int count,
                                  const std::vector<rt::Text>& paths, const std::vector<rt::Text>* ids,
                                  bool withExtension, bool skipEmpty) {
  const std::vector<ByteView> files = SplitBytes(field, separator, kMaxRecordFiles);
  if (files.size() != static_cast<std::size_t>(count)) return PlaceResult::kCount;
  if (paths.size() != files.size() || (ids && ids->size() != files.size())) return PlaceResult::kReferences;
  std::size_t bytes = 0;
  for (ByteView file : files) {
    if (file.empty() && !skipEmpty) return PlaceResult::kEmpty;
    bytes += file.size();
  }
  if (Count(files.size(), bytes) != PlaceResult::kOk) return PlaceResult::kTooLarge;
  // Every check comes before anything is added, so a field that fails leaves files_ and pairs_ as
  // they were.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].empty()) continue;  // its path and id stay
    const rt::Text extension = withExtension ? FileExtension(paths[i]) : rt::Text();
    // Numbers start at 1 and follow the file's place in the field, counting skipped empty files.
    // The third file, with path "x.jpg", becomes folder + stamp + "3" + ".jpg" before FreeName
    // adds any suffix.
    const rt::Text name = FreeName(folder_ + stamp_ + std::to_string(i + 1), extension);
    // files_ keeps views into the caller's bytes, so the field must stay alive until Place has
    // run.
    files_.emplace_back(name, files[i]);
    pairs_.push_back({paths[i], name});
    if (ids) pairs_.push_back({(*ids)[i], name});
  }
  return PlaceResult::kOk;
}

PlaceResult RecordFiles::AddFile(ByteView data, const rt::Text& stem, bool stamped, const rt::Text& extension,
                                 const rt::Text& find) {
  if (data.empty()) return PlaceResult::kEmpty;
  if (Count(1, data.size()) != PlaceResult::kOk) return PlaceResult::kTooLarge;
  const rt::Text name = FreeName(folder_ + (stamped ? stamp_ : rt::Text()) + stem, extension);
  files_.emplace_back(name, data);
  pairs_.push_back({find, name});
  return PlaceResult::kOk;
}

PlaceResult RecordFiles::Place(const rt::Text& html, rt::Text& out) {
  if (!ReplaceWithinBounds(html, pairs_, out)) return PlaceResult::kTooLarge;
  if (files_.empty()) return PlaceResult::kOk;
  rt::Text folder = folder_;
  // EnsureFolder is given a copy, so folder_ is left untouched. The folder is only made when there
  // is a file to write.
  EnsureFolder(folder);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto& [name, data] = files_[i];
    if (!rt::WriteFile(name, rt::Bytes(data.begin(), data.end()))) {
      for (std::size_t j = 0; j < i; ++j) rt::DeleteFile(files_[j].first);
      return PlaceResult::kWriteFailed;
    }
  }
  return PlaceResult::kOk;
}

std::vector<rt::Text> RecordFiles::Written() const {
  std::vector<rt::Text> names;
  for (const auto& file : files_) names.push_back(file.first);
  return names;
}

int AddEmoticonStep(const rt::Text& html, RecordFiles& files) {
  const std::vector<rt::Text> ids = ItemsBetween(html, {"crbq://{", "}"});
  const std::vector<rt::Text> paths = ItemsBetween(html, {"<IMG border=0 src=\"file:///", "\" width="});
  // Repeated ids add identical pairs, and ReplaceAtOnce uses the first of them. When the counts
  // differ, nothing is replaced, but the path count is still returned.
  if (ids.size() == paths.size() && !EmoticonReplacement.empty())
    for (const rt::Text& id : ids) files.AddReplacement({"crbq://{" + id + "}", "crbq://{" + EmoticonReplacement + "}"});
  return static_cast<int>(paths.size());
}

}  // namespace chat
