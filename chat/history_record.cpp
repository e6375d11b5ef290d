// ChatView's transcript history export and import.
#include "history_record.h"

#include "chat_view.h"
#include "packed_texts.h"
#include "platform/runtime/files.h"
#include "platform/system/file_within.h"
#include "record_decoding.h"
#include "services/text_helpers.h"
#include "services/text_search.h"

namespace chat {

namespace {

const char kHistoryTag[] = "%lsjl%";
const char kBackgroundStart[] = "background-image: url(";
const char kBackgroundEnd[] = ");";

std::string_view View(const rt::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Append(rt::Bytes& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Each named file that lies inside `folder`, followed by `separator`; a file
// outside it, unreadable or beyond what `room` has left contributes no bytes.
void AppendFiles(rt::Bytes& out, const std::vector<rt::Text>& paths, std::string_view separator,
                 const rt::Text& folder, std::size_t& room) {
  for (const rt::Text& path : paths) {
    if (auto bytes = sys::ReadFileWithin(folder, path, room)) {
      Append(out, View(*bytes));
      room -= bytes->size();
    }
    Append(out, separator);
  }
}

// Writes one record's files into `resources` and gives its HTML pointing at
// them; an error code or -1.
int DecodeRecord(ByteView record, bool keepWholePage, const rt::Text& resources, DecodeBudget& budget,
                 rt::Text& text) {
  std::vector<ByteView> fields;
  int error = CheckRecord(record, {kHistoryTag}, 8, fields);
  if (error != -1) return error;
  rt::Text pictureCount, soundCount;
  if (!RecordText(fields[1], text) || !RecordText(fields[2], pictureCount) || !RecordText(fields[4], soundCount))
    return kHistoryTooLarge;
  text = Slashes(text);
  if (!keepWholePage && services::FindText(text, kBackgroundStart, 0) != rt::Text::npos)
    text = services::TextBetween(text, "<body>\r\n", "</body>", 0, true);
  GuardedText html(text);

  if (const int count = ReadCount(pictureCount); count > 0) {
    RecordFiles pictures;
    switch (CollectFiles(fields[3], kPictureSeparator, count, html.Text(), kPictureTagPath, &kPictureLinkId,
                         pictures)) {
      case FilesCheck::kCount: return kHistoryPictureCount;
      case FilesCheck::kReferences: return kHistoryPictureLinks;
      case FilesCheck::kOk: break;
    }
    if (!PlaceFiles(html, resources, pictures, false, budget)) return kHistoryTooLarge;
  }
  if (const int count = ReadCount(soundCount); count > 0) {
    RecordFiles sounds;
    switch (CollectFiles(fields[5], kSoundSeparator, count, html.Text(), {"width=280 src=", " loop="}, nullptr,
                         sounds)) {
      case FilesCheck::kCount: return kHistorySoundCount;
      case FilesCheck::kReferences: return kHistorySoundPaths;
      case FilesCheck::kOk: break;
    }
    if (!PlaceFiles(html, resources, sounds, true, budget)) return kHistoryTooLarge;
  }
  int emoticonPaths = 0;
  if (!ReplaceEmoticonIds(html, emoticonPaths, budget)) return kHistoryTooLarge;

  // Background bytes that no style of the HTML names have nowhere to go.
  const rt::Text background = services::TextBetween(html.Text(), kBackgroundStart, kBackgroundEnd);
  if (!fields[6].empty() && !background.empty()) {
    rt::Text folder = resources;
    EnsureFolder(folder);
    rt::Text name = FreeResourceName(folder + "background", FileExtension(background));
    if (!name.empty()) {
      if (!budget.Replace(html, {background, name})) return kHistoryTooLarge;
      WriteResource(name, fields[6]);
    }
  }
  text = html.Text();
  return -1;
}

}  // namespace

rt::Bytes ChatView::ExportHistory(bool wholePage, bool withFiles) const {
  const rt::Text page = rt::ToText(rt::ReadFile(ResourceFolder + "msg"));
  std::vector<rt::Text> pictures, sounds;
  rt::Text background;
  if (wholePage && withFiles) {
    FindAllBetween(page, kPicturePath.left, kPicturePath.right, pictures);
    FindAllBetween(page, "height=30 width=280 src=", " loop=", sounds);
    background = services::TextBetween(page, kBackgroundStart, kBackgroundEnd);
  }
  std::size_t room = kMaxExportedFiles;
  rt::Bytes record;
  Append(record, kHistoryTag);
  Append(record, kFieldSeparator);
  Append(record, wholePage ? page : services::TextBetween(page, "<body>", "</body>", 0, true));
  Append(record, kFieldSeparator);
  Append(record, std::to_string(pictures.size()));
  Append(record, kFieldSeparator);
  AppendFiles(record, pictures, kPictureSeparator, ResourceFolder, room);
  Append(record, kFieldSeparator);
  Append(record, std::to_string(sounds.size()));
  Append(record, kFieldSeparator);
  AppendFiles(record, sounds, kSoundSeparator, ResourceFolder, room);
  Append(record, kFieldSeparator);
  if (!background.empty()) Append(record, View(sys::ReadFileWithin(ResourceFolder, background, room).value_or(rt::Bytes())));
  const rt::Text digest = Md5Hex(record);
  Append(record, kFieldSeparator);
  Append(record, digest);
  return EncodePackedData(record, kTransformKey);
}

bool ChatView::ImportHistory(rt::Bytes& data, int& error, bool wholePage, bool replace) {
  error = -1;
  data = DecodePackedData(data, kTransformKey);
  if (data.empty()) {
    error = kHistoryEmpty;
    return false;
  }
  const std::vector<ByteView> records = SplitBytes(data, kRecordSeparator);
  if (records.size() > kMaxHistoryRecords) {
    error = kHistoryTooLarge;
    return false;
  }
  const rt::Text folder = ResourceFolder;
  DecodeBudget budget;
  for (std::size_t i = 0; i < records.size(); ++i) {
    rt::Text html;
    error = DecodeRecord(records[i], replace && wholePage, folder, budget, html);
    if (error == -1 && !budget.Spend(1, Body.size() + html.size())) error = kHistoryTooLarge;
    if (error != -1) return false;
    if (replace && i == 0) Clear();
    AppendHtml(html);
  }
  return true;
}

}  // namespace chat
