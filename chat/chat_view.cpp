#include "chat_view.h"

#include <cstdio>
#include <cstdlib>

#include "chat_view_globals.h"
#include "platform/markup/fragment.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "resources/resources.h"
#include "services/text_helpers.h"
#include "text_routines.h"
#include "transcript_page.h"

namespace chat {

namespace {

// What the body holds goes into a record's box when a history of it is
// imported.
constexpr std::size_t kLevelsAroundFragment = 1;

const char kDefaultRightSlice[] = "62 48 37 66";
const char kDefaultLeftSlice[] = "62 66 37 48";
// A standards-mode page scrolls its root element, not its body. The
// document's own accessors are used: an element of a message named "body"
// would stand for document.body.
const char kScrollScript[] =
    "(function(d,D){function get(n){return Object.getOwnPropertyDescriptor(D,n).get.call(d);}"
    "var e=get('scrollingElement')||get('documentElement');e.scrollTop=e.scrollHeight;})(document,Document.prototype);";

rt::Bytes BuiltIn(const rt::Text& name) {
  std::string_view bytes = res::Find(name);
  return rt::Bytes(bytes.begin(), bytes.end());
}

// The runtime's text-to-integer conversion: an optional sign and the digits
// that follow, 0 when there are none.
long long ToInteger(const rt::Text& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// "1" to "14" exactly.
bool IsBuiltInStyle(const rt::Text& style) {
  for (int i = 1; i <= 14; ++i)
    if (style == std::to_string(i)) return true;
  return false;
}

rt::Text ColourText(long long colour) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%02X%02X%02X", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>((colour >> 16) & 0xFF));
  return digits;
}

void WriteFixedPictures(const rt::Text& folder) {
  for (const char* name : {"failed.png", "success.png", "info.png", "sysmsg.png"})
    rt::WriteFile(folder + name, BuiltIn(rt::Text("chat_") + name));
}

void CopyBackground(const rt::Text& picture, const rt::Text& folder) {
  if (auto bytes = rt::TryReadFile(picture); bytes && rt::FileExists(picture))
    rt::WriteFile(folder + "background", *bytes);
}

// Everything from `start` up to the next `end` after it; empty when either is missing.
rt::Text After(const rt::Text& text, const rt::Text& start, const rt::Text& end) {
  std::size_t at = text.find(start);
  if (at == rt::Text::npos) return {};
  at += start.size();
  std::size_t stop = text.find(end, at);
  return stop == rt::Text::npos ? rt::Text() : text.substr(at, stop - at);
}

// `html` (its backslashes, in the caller's text too, made slashes) made to
// stand alone, `boxed` in a record's box. A record's box holds what the body
// held when it was exported: a body that is boxes already is not boxed again.
rt::Text StandAlone(rt::Text& html, bool boxed) {
  html = Slashes(html);
  return boxed ? markup::BoxedFragment(html, kRecordBoxStart, kRecordBoxEnd)
               : markup::StandAloneFragment(html, kLevelsAroundFragment);
}

}  // namespace

void ChatView::Setup(const rt::Unit& browser, const ChatViewOptions& options) {
  rt::Text folder = options.resourceFolder.empty() ? SpecialFolderPath(35) + "bubble_massage/"
                                                   : options.resourceFolder;
  ResourceFolder = Slashes(folder);
  rt::Text made = ResourceFolder;
  EnsureFolder(made);
  PageAddress = Slashes("file:///" + ResourceFolder + "msg");
  BrowserUnit = browser;
  rt::Text picture = Slashes(options.backgroundPicture);

  WriteFixedPictures(ResourceFolder);

  long long colour = options.backgroundColor.value_or(0xECECEC);
  rt::Text pictureRef;
  BackgroundSource = picture;
  if (!picture.empty()) {
    CopyBackground(picture, ResourceFolder);
    pictureRef = "background";
  }
  BackgroundColor = colour;
  BackgroundPicture = pictureRef;
  rt::Text rightSlice = options.rightSlice.value_or(kDefaultRightSlice);
  rt::Text leftSlice = options.leftSlice.value_or(kDefaultLeftSlice);

  rt::Text right = options.rightStyle.value_or("");
  rt::Text left = options.leftStyle.value_or("");
  WriteBubblePictures(right, left);
  RightStyle = options.rightStyle.value_or("-1");
  LeftStyle = options.leftStyle.value_or("-1");
  RightSlice = rightSlice;
  LeftSlice = leftSlice;

  Transparent = options.transparent == 1 ? 1 : 0;
  rt::Text sheet = Sheet(ToInteger(right) != 0 ? "right.png" : right, ToInteger(left) != 0 ? "left.png" : left);
  PageTail = kPageTail;
  SheetText = sheet;
  WriteFile("conf", sheet);
  WritePage();
  // The view shows the page's own ground while a page loads, and the newest
  // message once it has loaded.
  BrowserUnit.Call("BackColor", {Transparent == 1 ? -1LL : BackgroundColor});
  BrowserUnit.Call("KeepEndInView", {1LL});
  BrowserUnit.Call("Navigate", {PageAddress});
  if (options.linkCallback) BrowserUnit.BindFunction("OpenWithE", options.linkCallback);
}

bool ChatView::AppendHtml(rt::Text& html) {
  std::vector<rt::Text> one{std::move(html)};
  const bool written = AppendHtmlList(one);
  html = std::move(one.front());
  return written;
}

bool ChatView::AppendHtmlList(std::vector<rt::Text>& fragments) {
  // A long answer takes its time to rewrite; the window goes on answering.
  std::vector<rt::Text> shown(fragments.size());
  rt::RunWhileProcessing([&] {
    for (std::size_t i = 0; i < fragments.size(); ++i) shown[i] = StandAlone(fragments[i], false);
  });
  rt::Text added;
  for (const rt::Text& fragment : shown) added += fragment;
  Body += added;
  return ShowAdded(added);
}

bool ChatView::AppendRecord(rt::Text& html) { return ShowAdded(AddToBody(html, true)); }

bool ChatView::ShowAdded(const rt::Text& added) {
  // The view shows what the folder holds: messages the page could not take
  // are not shown either.
  if (!WritePage()) {
    Body.resize(Body.size() - added.size());
    return false;
  }
  // The shown page takes the new messages at its end, as a reload of the
  // page just written would show them, without parsing the whole page again.
  BrowserUnit.Call("AppendHtml", {added});
  return true;
}

rt::Text ChatView::AddToBody(rt::Text& html, bool boxed) {
  rt::Text fragment = StandAlone(html, boxed);
  Body += fragment;
  return fragment;
}

void ChatView::Clear() {
  Body.clear();
  WritePage();
  SetBubbleStyles();
}

void ChatView::SetBubbleStyles(std::optional<rt::Text> rightStyle, std::optional<rt::Text> rightSlice,
                               std::optional<rt::Text> leftStyle, std::optional<rt::Text> leftSlice) {
  rt::Text right, rSlice, left, lSlice;
  if (!rightStyle && !rightSlice && !leftStyle && !leftSlice) {
    right = RightStyle, rSlice = RightSlice, left = LeftStyle, lSlice = LeftSlice;
  } else {
    right = rightStyle.value_or(RightStyle);
    rSlice = rightSlice.value_or(kDefaultRightSlice);
    left = leftStyle.value_or(LeftStyle);
    lSlice = leftSlice.value_or(kDefaultLeftSlice);
  }
  WriteBubblePictures(right, left);
  RightStyle = right, RightSlice = rSlice, LeftStyle = left, LeftSlice = lSlice;

  auto pictureOf = [](const rt::Text& style, const char* file) -> rt::Text {
    if (style == "-1") return {};
    long long n = ToInteger(style);
    return n != 0 && n != -1 ? rt::Text(file) : style;
  };
  SheetText = Sheet(pictureOf(right, "right.png"), pictureOf(left, "left.png"));
  WriteFile("conf", SheetText);
  BrowserUnit.Call("Reload");
}

MessageFragment ChatView::ParseMessageFragment(const rt::Text& html) const {
  MessageFragment f;
  if (services::TextBetween(html, "<div class=\"usermsg\">", "</div>").empty()) {
    f.Kind = 2;
    f.Bubble = services::TextBetween(html, "<div class=\"sysmsg\">", "</div>");
    return f;
  }
  f.Kind = 1;
  f.Time = services::TextBetween(html, "<div class=\"time\">", "</div>");
  bool left = html.find("bubble_left") != rt::Text::npos;
  f.Side = left ? 1 : 2;
  const rt::Text side = left ? "left" : "right";
  f.Head = After(html, "<div class=\"head_" + side + "\"><img border=\"0\" src=\"", "\"");
  f.Nick = After(html, "<div class=\"nick_" + side + "\">", "</div>");
  f.Bubble = After(html, "<div class=\"bubble_" + side + "\">", "</div>");
  f.Mark = After(html, "<div class=\"msgmark_" + side + "\"><img border=\"0\" src=\"", "\"");
  return f;
}

void ChatView::ScrollToBottom(int limitMs) {
  if (WaitHandles) {
    for (const WaitHandle& handle : *WaitHandles) {
      if (!handle) continue;
      unsigned start = rt::TickCount();
      while (!handle()) {
        rt::WaitProcessing(1);
        if (limitMs != 0 && rt::TickCount() - start >= static_cast<unsigned>(limitMs)) break;
      }
    }
  }
  BrowserUnit.Call("RunScript", {ChatViewTextToUtf16(kScrollScript)});
}

rt::Text ChatView::PageText() const { return kPageHeader + Body + PageTail; }

bool ChatView::WritePage() const {
  PutBackOwnFiles();
  return WriteFile("msg", PageText());
}

void ChatView::PutBackOwnFiles() const {
  if (ResourceFolder.empty() || rt::FileExists(ResourceFolder + "conf")) return;
  rt::Text folder = ResourceFolder;
  EnsureFolder(folder);
  WriteFixedPictures(ResourceFolder);
  if (!BackgroundSource.empty()) CopyBackground(BackgroundSource, ResourceFolder);
  WriteBubblePictures(RightStyle, LeftStyle);
  WriteFile("conf", SheetText);
}

void ChatView::WriteBubblePictures(const rt::Text& rightStyle, const rt::Text& leftStyle) const {
  if (IsBuiltInStyle(rightStyle))
    rt::WriteFile(ResourceFolder + "right.png", BuiltIn("chat_bubble_right_" + rightStyle + ".png"));
  if (IsBuiltInStyle(leftStyle))
    rt::WriteFile(ResourceFolder + "left.png", BuiltIn("chat_bubble_left_" + leftStyle + ".png"));
}

rt::Text ChatView::Sheet(const rt::Text& rightBubble, const rt::Text& leftBubble) const {
  rt::Text background =
      Transparent == 1 ? rt::Text(kTransparentBackground)
                       : ReplaceTextPairs(kColourBackground, {{"%backgroundpic%", BackgroundPicture},
                                                              {"%backgroundcolor%", ColourText(BackgroundColor)}});
  rt::Text sheet = ReplaceTextPairs(kSheetTemplate, {{"%right_bubble%", rightBubble},
                                                     {"%left_bubble%", leftBubble},
                                                     {"%right_segmentation%", RightSlice},
                                                     {"%left_segmentation%", LeftSlice},
                                                     {"%backgroundconfig%", background}});
  return Slashes(sheet);
}

bool ChatView::WriteFile(const char* name, const rt::Text& content) const {
  return rt::WriteFile(ResourceFolder + name, rt::ToBytes(content));
}

}  // namespace chat
