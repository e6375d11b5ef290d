// The chat transcript: an HTML page kept as a body text, written with its
// style sheet and pictures into a resource folder and shown by a web view
// unit. New messages are added to the shown page; other changes reload it.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/runtime/window.h"

namespace chat {

// One message's HTML taken apart.
struct MessageFragment {
  int Kind = 0;  // 1 a user message (a bubble), 2 a system message
  int Side = 0;  // 1 left, 2 right, 0 for a system message
  rt::Text Time;
  rt::Text Head;
  rt::Text Nick;
  rt::Text Bubble;
  rt::Text Mark;
};

// Called with the href of a clicked link.
using LinkCallback = std::function<void(const rt::Text& href)>;

// What Setup takes beyond the web view; an unset member counts as not given.
struct ChatViewOptions {
  std::optional<rt::Text> rightStyle, rightSlice, leftStyle, leftSlice;
  int transparent = 0;
  std::optional<long long> backgroundColor;
  rt::Text backgroundPicture;
  rt::Text resourceFolder;
  LinkCallback linkCallback;
};

class ChatView {
 public:
  void Setup(const rt::Unit& browser, const ChatViewOptions& options = {});
  // Backslashes of the fragment become slashes, in the caller's text too.
  // The page holds it written back balanced, so nothing in it reaches the
  // messages after it. False, with nothing added, when the page could not
  // be written.
  bool AppendHtml(rt::Text& html);
  // The same for several messages, with one page write and one view update.
  bool AppendHtmlList(std::vector<rt::Text>& fragments);
  void SetBubbleStyles(std::optional<rt::Text> rightStyle = std::nullopt,
                       std::optional<rt::Text> rightSlice = std::nullopt,
                       std::optional<rt::Text> leftStyle = std::nullopt,
                       std::optional<rt::Text> leftSlice = std::nullopt);
  void Clear();
  rt::Text GetBubbleStyle(int side) const { return side == 1 ? LeftStyle : RightStyle; }
  MessageFragment ParseMessageFragment(const rt::Text& html) const;
  // Waits for each wait handle up to `limitMs` (0: without end), then scrolls
  // the page to its end.
  void ScrollToBottom(int limitMs = 50);
  rt::Text GetResourceFolder() const { return ResourceFolder; }

  // Packed rich messages and transcript histories; error codes in
  // packed_message.h and history_record.h, -1 on success.
  // Appends either an HTML fragment or a packed record, exactly one of them.
  bool ShowMessage(rt::Bytes* record, rt::Text* html, int& error);
  // The record's HTML pointing at the files it wrote, or its plain-text summary.
  rt::Text DecodePackedMessage(rt::Bytes& record, int& error, bool summary = false, bool saveFiles = true);
  // One history record of the page: its body, or the whole page and with
  // `withFiles` the pictures, sounds and background it shows. Empty, with
  // `error` set, when the record would be past the bounds an import applies
  // or could not carry the page faithfully (a page file that cannot be read,
  // a picture outside its link, a picture or sound without its file).
  rt::Bytes ExportHistory(bool wholePage = false, bool withFiles = false, int* error = nullptr) const;
  // Appends one or more history records, or replaces the transcript with them.
  // When the page cannot be written, none of them stays, nor their files.
  bool ImportHistory(rt::Bytes& data, int& error, bool wholePage = true, bool replace = false);

  // The page as written to "msg".
  rt::Text PageText() const;

 private:
  // A record's markup, which stands in no bubble, appended in a box of its
  // own; false, with nothing added, when the page could not be written.
  bool AppendRecord(rt::Text& html);
  // The page written and the markup just added to the body shown at its end;
  // false, with that markup taken off the body again, when the page could
  // not be written.
  bool ShowAdded(const rt::Text& added);
  // A fragment made to stand alone, `boxed` in a record's box, and added to
  // the body (returned as added).
  rt::Text AddToBody(rt::Text& html, bool boxed = false);
  bool WritePage() const;
  // Makes a removed resource folder again with the view's own files.
  void PutBackOwnFiles() const;
  void WriteBubblePictures(const rt::Text& rightStyle, const rt::Text& leftStyle) const;
  rt::Text Sheet(const rt::Text& rightBubble, const rt::Text& leftBubble) const;
  bool WriteFile(const char* name, const rt::Text& content) const;

  rt::Unit BrowserUnit{""};
  rt::Text PageAddress;
  rt::Text RightStyle;
  rt::Text LeftStyle;
  rt::Text Body;
  long long BackgroundColor = 0;
  rt::Text BackgroundPicture;
  rt::Text LeftSlice;
  rt::Text RightSlice;
  rt::Text PageTail;
  int Transparent = 0;
  rt::Text ResourceFolder;
  int ImageCount = 0;  // emoticon pictures of the last picture message decoded with its files
  // What a folder made again needs: the background picture's own file and
  // the sheet last written.
  rt::Text BackgroundSource;
  rt::Text SheetText;
};

}  // namespace chat
