// ChatView's packed rich messages.
#include "packed_message.h"

#include "chat_view.h"
#include "packed_texts.h"
#include "platform/runtime/app.h"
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

// Writes the pictures and points the HTML at them; an error code or -1.
int PlacePictures(const CheckedMessage& message, GuardedText& html, const rt::Text& folder, MarkerPair paths,
                  MarkerPair ids, DecodeBudget& budget) {
  int count = ReadCount(message.third);
  if (count <= 0) return -1;
  RecordFiles files;
  switch (CollectFiles(message.fields[3], kPictureSeparator, count, html.Text(), paths, &ids, files)) {
    case FilesCheck::kCount: return kPackedPictureCount;
    case FilesCheck::kReferences: return kPackedPictureLinks;
    case FilesCheck::kOk: break;
  }
  return PlaceFiles(html, folder, files, false, budget) ? -1 : kPackedTooLarge;
}

// Writes the sound as `folder` + timestamp + the extension of the sender's
// file name and puts its name in place of the sender's in the HTML.
bool PlaceSound(const CheckedMessage& message, GuardedText& html, const rt::Text& folder, DecodeBudget& budget) {
  const rt::Text& sender = message.third;
  rt::Text name = FreeResourceName(folder + TimestampText(), FileExtension(sender));
  if (name.empty()) return true;
  if (!budget.Replace(html, {sender, name})) return false;
  WriteResource(name, message.fields[3]);
  rt::ProcessPendingMessages();
  return true;
}

bool ContainsNoCase(const rt::Text& text, const char* part) {
  return services::FindText(text, part, 0, true) != rt::Text::npos;
}

// Links to pictures read "[图片]", emoticon links "[表情|name]" (or "[表情]"
// when the names do not match `imageCount`); StripHtml then takes the tags.
bool Summarise(GuardedText& html, int imageCount, DecodeBudget& budget) {
  std::vector<rt::Text> links, names;
  const rt::Text text = html.Text();
  FindAllBetween(text, "<A href=", "</A>", links);
  FindAllBetween(text, "em/", ".", names);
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
    if (!budget.Replace(html, {"<A href=" + link + "</A>", mark})) return false;
  }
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
    AppendHtml(*html);
    return true;
  }
  CheckedMessage message;
  if ((error = CheckMessage(*record, message)) != -1) return false;
  const rt::Text folder = ResourceFolder;
  DecodeBudget budget;
  // A voice message keeps its backslashes until AppendHtml, so that the
  // sender's file name is found as the sender wrote it.
  GuardedText page(message.pictures ? Slashes(message.html) : message.html);
  if (message.pictures) {
    error = PlacePictures(message, page, folder, kPictureTagPath, kShownIdMarkers, budget);
    int emoticonPaths = 0;
    if (error == -1 && !ReplaceEmoticonIds(page, emoticonPaths, budget)) error = kPackedTooLarge;
  } else if (!PlaceSound(message, page, folder, budget)) {
    error = kPackedTooLarge;
  }
  if (error != -1) return false;
  rt::Text shown = page.Text();
  AppendHtml(shown);
  return true;
}

rt::Text ChatView::DecodePackedMessage(rt::Bytes& record, int& error, bool summary, bool saveFiles) {
  error = -1;
  CheckedMessage message;
  if ((error = CheckMessage(record, message)) != -1) return {};
  rt::Text folder = ResourceFolder;
  DecodeBudget budget;
  GuardedText html(Slashes(message.html));
  bool ok = true;
  if (message.pictures && saveFiles) {
    error = PlacePictures(message, html, folder, kPicturePath, kPictureLinkId, budget);
    if (error != -1) return {};
    int emoticonPaths = 0;
    ok = ReplaceEmoticonIds(html, emoticonPaths, budget);
    if (ok) ImageCount = emoticonPaths;
  }
  if (ok && message.pictures && summary) ok = Summarise(html, ImageCount, budget);
  if (ok && !message.pictures && saveFiles) {
    EnsureFolder(folder);
    ok = PlaceSound(message, html, folder, budget);
  }
  if (!ok) {
    error = kPackedTooLarge;
    return {};
  }
  rt::Text text = html.Text();
  return message.pictures && summary ? StripHtml(text) : text;
}

}  // namespace chat
