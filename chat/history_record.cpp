// ChatView's transcript history export and import.
#include "history_record.h"

#include <optional>

#include "chat_view.h"
#include "packed_texts.h"
#include "page_references.h"
#include "platform/markup/fragment.h"
#include "platform/runtime/files.h"
#include "platform/system/file_within.h"
#include "record_decoding.h"

namespace chat {

namespace {

const char kHistoryTag[] = "%lsjl%";

std::string_view View(const rt::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Append(rt::Bytes& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// What an import of `html` looks for in it, counted as the import counts it
// at most (it counts a text that stands twice once).
std::size_t ReferenceBytes(const rt::Text& html) {
  std::size_t bytes = FindBackground(html).size();
  for (const PagePicture& picture : FindPictures(html).linked) bytes += picture.id.size() + picture.path.size();
  for (const rt::Text& sound : FindSounds(html)) bytes += sound.size();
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

// Each named file that lies inside `folder`, followed by `separator`; false
// when one is outside it, unreadable or empty, which the record could only
// carry as a picture or sound without bytes. `room` is what the files may
// still add.
bool AppendFiles(rt::Bytes& out, const std::vector<rt::Text>& paths, std::string_view separator,
                 const rt::Text& folder, std::size_t& room) {
  for (const rt::Text& path : paths) {
    auto bytes = sys::ReadFileWithin(folder, path, room);
    if (!bytes || bytes->empty()) return false;
    Append(out, View(*bytes));
    room -= bytes->size();
    Append(out, separator);
  }
  return true;
}

int Code(PlaceResult result, int countCode, int referencesCode) {
  return ErrorCode(result, {countCode, referencesCode, kHistoryTooLarge, kHistoryWriteFailed, kHistoryMissingFile});
}

// Writes one record's files into `folder` and gives its HTML pointing at
// them, and the names written; an error code, with nothing written, or -1.
int DecodeRecord(ByteView record, bool keepWholePage, const rt::Text& folder, rt::Text& text,
                 std::vector<rt::Text>& written) {
  std::vector<ByteView> fields;
  int error = CheckRecord(record, {kHistoryTag}, 8, fields);
  if (error != -1) return error;
  rt::Text pictureCount, soundCount;
  if (!RecordText(fields[1], text) || !RecordText(fields[2], pictureCount) || !RecordText(fields[4], soundCount))
    return kHistoryTooLarge;
  text = Slashes(text);
  // A page with a background keeps only its body, unless it replaces the
  // transcript whole; a record of a body alone is kept as it is.
  if (!keepWholePage && HasBackground(text)) {
    if (std::optional<rt::Text> body = PageBody(text)) {
      if (body->find_first_not_of(" \t\r\n") == rt::Text::npos && !markup::StandAloneFragment(text).empty())
        return kHistoryNothingAdded;
      text = std::move(*body);
    }
  }

  RecordFiles files(folder);
  // Pictures and sounds without bytes are files that were missing: none is
  // written for them, and the page keeps naming what it named.
  if (const int count = ReadCount(pictureCount); count > 0) {
    const PagePictures pictures = FindPictures(text);
    std::vector<rt::Text> paths, ids;
    for (const PagePicture& picture : pictures.linked) paths.push_back(picture.path), ids.push_back(picture.id);
    error = Code(files.AddFiles(fields[3], kPictureSeparator, count, paths, &ids, false, true),
                 kHistoryPictureCount, kHistoryPictureLinks);
    // A picture outside a link has no id to take the place of.
    if (error == -1 && pictures.paths != pictures.linked.size()) error = kHistoryPictureLinks;
    if (error != -1) return error;
  }
  if (const int count = ReadCount(soundCount); count > 0) {
    error = Code(files.AddFiles(fields[5], kSoundSeparator, count, FindSounds(text), nullptr, true, true),
                 kHistorySoundCount, kHistorySoundPaths);
    if (error != -1) return error;
  }
  AddEmoticonStep(text, files);
  // Background bytes that no style of the HTML names have nowhere to go.
  const rt::Text background = FindBackground(text);
  if (!fields[6].empty() && !background.empty() &&
      files.AddFile(fields[6], "background", false, FileExtension(background), background) != PlaceResult::kOk)
    return kHistoryTooLarge;
  rt::Text placed;
  if ((error = Code(files.Place(text, placed), kHistoryTooLarge, kHistoryTooLarge)) != -1) return error;
  text = std::move(placed);
  written = files.Written();
  return -1;
}

void DeleteFiles(const std::vector<rt::Text>& names) {
  for (const rt::Text& name : names) rt::DeleteFile(name);
}

}  // namespace

rt::Bytes ChatView::ExportHistory(bool wholePage, bool withFiles, int* error) const {
  int ignored = -1;
  int& code = error ? *error : ignored;
  code = -1;
  // The page always holds its header: one that is missing, empty or
  // unreadable cannot stand for the transcript shown.
  const std::optional<rt::Bytes> read = rt::TryReadFile(ResourceFolder + "msg");
  if (!read || read->empty()) {
    code = kHistoryMissingFile;
    return {};
  }
  const rt::Text page = rt::ToText(*read);
  const rt::Text html = wholePage ? page : PageBody(page).value_or(rt::Text());
  std::vector<rt::Text> pictures, sounds;
  rt::Text background;
  if (wholePage && withFiles) {
    const PagePictures found = FindPictures(page);
    // A picture that no link names could not be told apart on import.
    if (found.paths != found.linked.size()) {
      code = kHistoryPictureLinks;
      return {};
    }
    for (const PagePicture& picture : found.linked) pictures.push_back(picture.path);
    sounds = FindSounds(page);
    background = FindBackground(page);
  }
  std::vector<rt::Text> files = pictures;
  files.insert(files.end(), sounds.begin(), sounds.end());
  if (!background.empty()) files.push_back(background);
  if (!ExportFits(html, files, ResourceFolder)) {
    code = kHistoryTooLarge;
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
  bool packed = AppendFiles(record, pictures, kPictureSeparator, ResourceFolder, room);
  Append(record, kFieldSeparator);
  Append(record, std::to_string(sounds.size()));
  Append(record, kFieldSeparator);
  packed = packed && AppendFiles(record, sounds, kSoundSeparator, ResourceFolder, room);
  if (!packed) {
    code = kHistoryMissingFile;
    return {};
  }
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
  // is written once for all of them. Until it is, the transcript can go back
  // to what it was.
  const std::size_t shown = Body.size();
  rt::Text replaced;
  std::vector<rt::Text> written;
  bool first = true;
  std::size_t from = 0;
  ByteView record;
  while (NextPiece(data, kRecordSeparator, from, record)) {
    rt::Text html;
    std::vector<rt::Text> files;
    error = DecodeRecord(record, replace && wholePage, ResourceFolder, html, files);
    if (error != -1) break;
    written.insert(written.end(), files.begin(), files.end());
    if (replace && first) replaced.swap(Body);
    AddToBody(html, true);
    first = false;
  }
  if (first) return false;
  if (!WritePage()) {
    if (replace) Body.swap(replaced);
    else Body.resize(shown);
    DeleteFiles(written);
    error = kHistoryWriteFailed;
    return false;
  }
  // A replaced transcript is shown in the current styles, as after Clear.
  if (replace) SetBubbleStyles();
  else BrowserUnit.Call("Reload");
  return error == -1;
}

}  // namespace chat
