#include "record_decoding.h"

#include <algorithm>

#include "chat_view_globals.h"
#include "packed_texts.h"
#include "platform/runtime/files.h"

namespace chat {

namespace {

constexpr int kMaxSuffix = 1000;

}  // namespace

bool RecordText(ByteView field, rt::Text& text) {
  text = PieceText(field.first(std::min(field.size(), kMaxRecordText + 1)));
  return text.size() <= kMaxRecordText;
}

bool DecodeBudget::Covers(std::uint64_t passes, std::uint64_t bytes) const {
  return passes == 0 || bytes <= left_ / passes;
}

bool DecodeBudget::Spend(std::uint64_t passes, std::uint64_t bytes) {
  if (!Covers(passes, bytes)) return false;
  left_ -= passes * bytes;
  return true;
}

bool DecodeBudget::Replace(GuardedText& html, const TextPair& pair) {
  return pair.find.empty() || (Spend(1, html.Size()) && html.Replace(pair, kMaxDecodedHtml));
}

rt::Text FreeResourceName(const rt::Text& stem, const rt::Text& extension) {
  for (int n = 1; n <= kMaxSuffix; ++n) {
    rt::Text name = stem + (n == 1 ? rt::Text() : "_" + std::to_string(n)) + extension;
    if (!rt::FileExists(name)) return name;
  }
  return {};
}

void WriteResource(const rt::Text& name, ByteView data) { rt::WriteFile(name, rt::Bytes(data.begin(), data.end())); }

FilesCheck CollectFiles(ByteView field, std::string_view separator, int count, const rt::Text& html,
                        MarkerPair pathMarkers, const MarkerPair* idMarkers, RecordFiles& out) {
  out.files = SplitBytes(field, separator);
  if (out.files.size() != static_cast<std::size_t>(count)) return FilesCheck::kCount;
  FindAllBetween(html, pathMarkers.left, pathMarkers.right, out.paths);
  if (idMarkers) FindAllBetween(html, idMarkers->left, idMarkers->right, out.ids);
  if (out.paths.size() != out.files.size() || (idMarkers && out.ids.size() != out.files.size()))
    return FilesCheck::kReferences;
  return FilesCheck::kOk;
}

bool PlaceFiles(GuardedText& html, rt::Text folder, const RecordFiles& files, bool withExtension,
                DecodeBudget& budget) {
  // What the HTML holds now already tells most records that are too much.
  if (!budget.Covers(files.files.size() * (files.ids.empty() ? 1 : 2), html.Size())) return false;
  EnsureFolder(folder);
  const rt::Text stamp = TimestampText();
  std::vector<rt::Text> names;
  for (std::size_t i = 0; i < files.files.size(); ++i) {
    const rt::Text extension = withExtension ? FileExtension(files.paths[i]) : rt::Text();
    names.push_back(FreeResourceName(folder + stamp + std::to_string(i + 1), extension));
    if (names.back().empty()) continue;
    if (!budget.Replace(html, {files.paths[i], names.back()})) return false;
    if (!files.ids.empty() && !budget.Replace(html, {files.ids[i], names.back()})) return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) WriteResource(names[i], files.files[i]);
  return true;
}

bool ReplaceEmoticonIds(GuardedText& html, int& pathCount, DecodeBudget& budget) {
  const rt::Text text = html.Text();
  std::vector<rt::Text> ids, paths;
  FindAllBetween(text, "crbq://{", "}", ids);
  pathCount = FindAllBetween(text, "<IMG border=0 src=\"file:///", "\" width=", paths);
  if (ids.size() != paths.size() || EmoticonReplacement.empty()) return true;
  for (const rt::Text& id : ids)
    if (!budget.Replace(html, {"crbq://{" + id + "}", "crbq://{" + EmoticonReplacement + "}"})) return false;
  return true;
}

}  // namespace chat
