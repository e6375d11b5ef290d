// ChatView's packed rich messages.
#include "packed_message.h"

#include "chat_view.h"
#include "packed_texts.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "record_decoding.h"
#include "services/text_search.h"
#include "text_routines.h"

namespace chat {

namespace {

const char kPictureTag[] = "%tp%";
const char kVoiceTag[] = "%yp%";

// ShowMessage reads only pictures that stand inside their links.
const MarkerPair kShownIdMarkers{kPictureLinkId.left, "}/\" target=_blank><IMG"};

// A packed record whose checks passed: its fields, its HTML and its field 3
// (the picture count or the sender's file name).
struct CheckedMessage {
  std::vector<ByteView> fields;
  bool pictures = false;
  rt::Text html, third;
};

int CheckMessage(rt::Bytes& record, CheckedMessage& message) {
  if (record.empty()) return kPackedEmpty;
  record = DecodePackedData(record, kTransformKey);
  int error = CheckRecord(record, {kPictureTag, kVoiceTag}, 5, message.fields);
  if (error != -1) return error;
  message.pictures = TextIs(message.fields[0], kPictureTag);
  bool bounded = RecordText(message.fields[1], message.html) && RecordText(message.fields[2], message.third);
  return bounded ? -1 : kPackedTooLarge;
}

int Code(PlaceResult result) {
  return ErrorCode(result,
                   {kPackedPictureCount, kPackedPictureLinks, kPackedTooLarge, kPackedWriteFailed, kPackedEmptyFile});
}

// Names the files of the message and gathers its replacements: the pictures
// and the emoticon step, or the sound, which goes under timestamp + the
// extension of the sender's file name and takes that name's place. An error
// code or -1; `emoticonPaths` receives the emoticon step's count.
int AddFiles(const CheckedMessage& message, const rt::Text& html, MarkerPair paths, MarkerPair ids,
             RecordFiles& files, int& emoticonPaths) {
  if (!message.pictures)
    return Code(files.AddFile(message.fields[3], "", true, FileExtension(message.third), message.third));
  if (const int count = ReadCount(message.third); count > 0) {
    const std::vector<rt::Text> idList = ItemsBetween(html, ids);
    const int error = Code(
        files.AddFiles(message.fields[3], kPictureSeparator, count, ItemsBetween(html, paths), &idList, false));
    if (error != -1) return error;
  }
  emoticonPaths = AddEmoticonStep(html, files);
  return -1;
}

bool ContainsNoCase(const rt::Text& text, const char* part) {
  return services::FindText(text, part, 0, true) != rt::Text::npos;
}

// Links to pictures read "[图片]", emoticon links "[表情|name]" (or "[表情]"
// when the names do not match `imageCount`); StripHtml then takes the tags.
bool Summarise(rt::Text& html, int imageCount) {
  std::vector<rt::Text> links, names;
  FindAllBetween(html, "<A href=", "</A>", links);
  FindAllBetween(html, "em/", ".", names);
  std::vector<TextPair> marks;
  std::size_t counter = 1;
  for (const rt::Text& link : links) {
    rt::Text mark;
    if (ContainsNoCase(link, "ckdt")) {
      mark = "[图片]";
    } else if (ContainsNoCase(link, "crbq")) {
      bool named = static_cast<std::size_t>(imageCount) == names.size() && counter <= names.size();
      mark = named ? "[表情|" + names[counter++ - 1] + "]" : rt::Text("[表情]");
    } else {
      continue;
    }
    marks.push_back({"<A href=" + link + "</A>", mark});
  }
  rt::Text summary;
  if (!ReplaceWithinBounds(html, marks, summary)) return false;
  html = std::move(summary);
  return true;
}

}  // namespace

bool ChatView::ShowMessage(rt::Bytes* record, rt::Text* html, int& error) {
  error = -1;
  if (!record == !html) {
    error = kPackedArguments;
    return false;
  }
  if (html) {
    if (AppendRecord(*html)) return true;
    error = kPackedWriteFailed;
    return false;
  }
  CheckedMessage message;
  if ((error = CheckMessage(*record, message)) != -1) return false;
  RecordFiles files(ResourceFolder);
  // A voice message keeps its backslashes until it is appended, so that the
  // sender's file name is found as the sender wrote it.
  const rt::Text page = message.pictures ? Slashes(message.html) : message.html;
  int emoticonPaths = 0;
  rt::Text shown;
  error = AddFiles(message, page, kPictureTagPath, kShownIdMarkers, files, emoticonPaths);
  if (error == -1) error = Code(files.Place(page, shown));
  if (error != -1) return false;
  rt::ProcessPendingMessages();
  if (AppendRecord(shown)) return true;
  for (const rt::Text& name : files.Written()) rt::DeleteFile(name);
  error = kPackedWriteFailed;
  return false;
}

rt::Text ChatView::DecodePackedMessage(rt::Bytes& record, int& error, bool summary, bool saveFiles) {
  error = -1;
  CheckedMessage message;
  if ((error = CheckMessage(record, message)) != -1) return {};
  rt::Text html = Slashes(message.html);
  if (saveFiles) {
    RecordFiles files(ResourceFolder);
    int emoticonPaths = 0;
    rt::Text placed;
    error = AddFiles(message, html, kPicturePath, kPictureLinkId, files, emoticonPaths);
    if (error == -1) error = Code(files.Place(html, placed));
    if (error != -1) return {};
    html = std::move(placed);
    if (message.pictures) ImageCount = emoticonPaths;
    rt::ProcessPendingMessages();
  }
  if (!message.pictures || !summary) return html;
  if (!Summarise(html, ImageCount)) {
    error = kPackedTooLarge;
    return {};
  }
  return StripHtml(html);
}

}  // namespace chat
