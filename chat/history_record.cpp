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
// The export takes a sound's path from a little further left than the import.
const MarkerPair kExportedSoundPath{"height=30 width=280 src=", " loop="};
const MarkerPair kSoundPath{"width=280 src=", " loop="};

std::string_view View(const rt::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Append(rt::Bytes& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

rt::Text Background(const rt::Text& html) { return services::TextBetween(html, kBackgroundStart, kBackgroundEnd); }

// What an import of `html` looks for in it, counted as the import counts it
// at most (it counts a text that stands twice once).
std::size_t ReferenceBytes(const rt::Text& html) {
  std::size_t bytes = Background(html).size();
  for (MarkerPair markers : {kPictureTagPath, kPictureLinkId, kSoundPath})
    for (const rt::Text& item : ItemsBetween(html, markers)) bytes += item.size();
  for (const rt::Text& id : ItemsBetween(html, {"crbq://{", "}"})) bytes += id.size() + 9;
  return bytes;
}

// Whether a record of `html` and these files stays within every bound an
// import applies, so that the export can give it.
bool ExportFits(const rt::Text& html, const std::vector<rt::Text>& files, const rt::Text& folder) {
  if (html.size() > kMaxRecordHtml || files.size() > kMaxRecordFiles ||
      ReferenceBytes(html) > kMaxReferenceBytes)
    return false;
  std::uint64_t bytes = 0;
  for (const rt::Text& path : files) bytes += sys::FileSizeWithin(folder, path).value_or(0);
  return bytes <= kMaxRecordFileBytes;
}

// Each named file that lies inside `folder`, followed by `separator`; a file
// outside it or unreadable contributes no bytes. `room` is what the files
// may still add.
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

int Code(PlaceResult result, int countCode, int referencesCode) {
  return ErrorCode(result, {countCode, referencesCode, kHistoryTooLarge, kHistoryWriteFailed});
}

// Writes one record's files into `folder` and gives its HTML pointing at
// them; an error code, with nothing written, or -1.
int DecodeRecord(ByteView record, bool keepWholePage, const rt::Text& folder, rt::Text& text) {
  std::vector<ByteView> fields;
  int error = CheckRecord(record, {kHistoryTag}, 8, fields);
  if (error != -1) return error;
  rt::Text pictureCount, soundCount;
  if (!RecordText(fields[1], text) || !RecordText(fields[2], pictureCount) || !RecordText(fields[4], soundCount))
    return kHistoryTooLarge;
  text = Slashes(text);
  if (!keepWholePage && services::FindText(text, kBackgroundStart, 0) != rt::Text::npos)
    text = services::TextBetween(text, "<body>\r\n", "</body>", 0, true);

  RecordFiles files(folder);
  if (const int count = ReadCount(pictureCount); count > 0) {
    error = Code(files.AddFiles(fields[3], kPictureSeparator, count, text, kPictureTagPath, &kPictureLinkId, false),
                 kHistoryPictureCount, kHistoryPictureLinks);
    if (error != -1) return error;
  }
  if (const int count = ReadCount(soundCount); count > 0) {
    error = Code(files.AddFiles(fields[5], kSoundSeparator, count, text, kSoundPath, nullptr, true),
                 kHistorySoundCount, kHistorySoundPaths);
    if (error != -1) return error;
  }
  AddEmoticonStep(text, files);
  // Background bytes that no style of the HTML names have nowhere to go.
  const rt::Text background = Background(text);
  if (!fields[6].empty() && !background.empty() &&
      files.AddFile(fields[6], "background", false, FileExtension(background), background) != PlaceResult::kOk)
    return kHistoryTooLarge;
  rt::Text placed;
  if ((error = Code(files.Place(text, placed), kHistoryTooLarge, kHistoryTooLarge)) != -1) return error;
  text = std::move(placed);
  return -1;
}

}  // namespace

rt::Bytes ChatView::ExportHistory(bool wholePage, bool withFiles, int* error) const {
  if (error) *error = -1;
  const rt::Text page = rt::ToText(rt::ReadFile(ResourceFolder + "msg"));
  const rt::Text html = wholePage ? page : services::TextBetween(page, "<body>", "</body>", 0, true);
  std::vector<rt::Text> pictures, sounds;
  rt::Text background;
  if (wholePage && withFiles) {
    FindAllBetween(page, kPicturePath.left, kPicturePath.right, pictures);
    FindAllBetween(page, kExportedSoundPath.left, kExportedSoundPath.right, sounds);
    background = Background(page);
  }
  std::vector<rt::Text> files = pictures;
  files.insert(files.end(), sounds.begin(), sounds.end());
  if (!background.empty()) files.push_back(background);
  if (!ExportFits(html, files, ResourceFolder)) {
    if (error) *error = kHistoryTooLarge;
    return {};
  }
  std::size_t room = kMaxRecordFileBytes;
  rt::Bytes record;
  Append(record, kHistoryTag);
  Append(record, kFieldSeparator);
  Append(record, html);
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
  // The transform gives its input back, so the bound is looked at before the copy.
  if (data.size() > kMaxHistoryBytes) {
    error = kHistoryTooLarge;
    return false;
  }
  data = DecodePackedData(data, kTransformKey);
  if (data.empty()) {
    error = kHistoryEmpty;
    return false;
  }
  // Records go in one by one; those before a refused one stay, and the page
  // is written once for all of them.
  bool first = true;
  std::size_t from = 0;
  ByteView record;
  while (NextPiece(data, kRecordSeparator, from, record)) {
    rt::Text html;
    error = DecodeRecord(record, replace && wholePage, ResourceFolder, html);
    if (error != -1) break;
    if (replace && first) Clear();
    AddToBody(html, true);
    first = false;
  }
  if (!first) ShowBody();
  return error == -1;
}

}  // namespace chat
