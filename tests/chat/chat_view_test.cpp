#include "chat/chat_view.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <map>

#include "chat/chat_bubble.h"
#include "chat/chat_view_globals.h"
#include "chat/transcript_page.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "resources/resources.h"
#include "tests/support/temp_dir.h"

namespace {

using chat::ChatView;
using chat::ChatViewOptions;

class ChatViewTest : public ::testing::Test {
 protected:
  void SetUp() override { chat::InitChatViewGlobals(); }
  void TearDown() override { chat::FreeChatViewGlobals(); }

  rt::Text Folder() const { return rt::ProgramPath(dir_.Path()) + "/res/"; }
  rt::Text Read(const char* name) const { return rt::ToText(rt::ReadFile(Folder() + name)); }
  rt::Bytes ReadBytes(const char* name) const { return rt::ReadFile(Folder() + name); }
  static rt::Bytes BuiltIn(const char* name) {
    std::string_view b = res::Find(name);
    return rt::Bytes(b.begin(), b.end());
  }
  ChatViewOptions MainWindowOptions() const {
    ChatViewOptions o;
    o.rightStyle = "14", o.rightSlice = "63 45 32 66", o.leftStyle = "14", o.leftSlice = "48 80 48 35";
    o.transparent = 1;
    o.resourceFolder = Folder();
    return o;
  }

  test::TempDir dir_;
  rt::Unit browser_{""};
};

TEST_F(ChatViewTest, SetupWritesPageSheetAndPictures) {
  ChatView view;
  view.Setup(browser_, MainWindowOptions());
  EXPECT_EQ(view.GetResourceFolder(), Folder());
  EXPECT_EQ(Read("msg"), rt::Text(chat::kPageHeader) + chat::kPageTail);
  EXPECT_EQ(ReadBytes("right.png"), BuiltIn("chat_bubble_right_14.png"));
  EXPECT_EQ(ReadBytes("left.png"), BuiltIn("chat_bubble_left_14.png"));
  for (const char* name : {"success.png", "failed.png", "info.png", "sysmsg.png"}) {
    EXPECT_FALSE(ReadBytes(name).empty()) << name;
    EXPECT_EQ(ReadBytes(name), BuiltIn((rt::Text("chat_") + name).c_str())) << name;
  }
  rt::Text sheet = Read("conf");
  EXPECT_NE(sheet.find("border-image:url(right.png) 63 45 32 66 fill round stretch"), rt::Text::npos);
  EXPECT_NE(sheet.find("border-image:url(left.png) 48 80 48 35 fill round stretch"), rt::Text::npos);
  EXPECT_NE(sheet.find("body{background:#transparent;filter:progid:DXImageTransform.Microsoft.gradient("
                       "GradientType ='1',enabled='true',startColorstr=#AAFFFFFF,endColorstr=#AAFFFFFF); border:0"),
            rt::Text::npos);
  EXPECT_EQ(sheet.find('\\'), rt::Text::npos);
  EXPECT_EQ(view.GetBubbleStyle(1), "14");
  EXPECT_FALSE(rt::FileExists(Folder() + "background"));
}

TEST_F(ChatViewTest, PageHeaderIsFourLinesInGbk) {
  rt::Text header = chat::kPageHeader;
  EXPECT_EQ(header.rfind("<!DOCTYPE html>\n<html><head>\n<link href=\"conf\" type=\"text/css\" rel=\"Stylesheet\">", 0),
            0u);
  EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 3);
  EXPECT_NE(header.find("charset=gbk"), rt::Text::npos);
  EXPECT_NE(header.find("zh-cn"), rt::Text::npos);
  EXPECT_TRUE(header.ends_with("</head><body>"));
  EXPECT_TRUE(rt::Text(chat::kPageTail).ends_with("</script></body></html>"));
  EXPECT_NE(rt::Text(chat::kPageTail).find("type=\"text/jscript\""), rt::Text::npos);
}

TEST_F(ChatViewTest, PolicyAllowsExactlyTheLinkScript) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  rt::Text script = chat::kLinkScript;
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
  static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  rt::Text encoded;
  for (int i = 0; i < 33; i += 3) {
    unsigned v = digest[i] << 16 | (i + 1 < 32 ? digest[i + 1] << 8 : 0) | (i + 2 < 32 ? digest[i + 2] : 0);
    encoded += b64[v >> 18 & 63];
    encoded += b64[v >> 12 & 63];
    encoded += i + 1 < 32 ? b64[v >> 6 & 63] : '=';
    encoded += i + 2 < 32 ? b64[v & 63] : '=';
  }
  EXPECT_NE(rt::Text(chat::kPageHeader).find("script-src 'sha256-" + encoded + "'"), rt::Text::npos) << encoded;
  EXPECT_NE(rt::Text(chat::kPageTail).find(">" + script + "</script>"), rt::Text::npos);
}

TEST_F(ChatViewTest, AppendAndClear) {
  ChatView view;
  view.Setup(browser_, MainWindowOptions());
  rt::Text fragment = "<p>C:\\a\\b.png</p>";
  view.AppendHtml(fragment);
  EXPECT_EQ(fragment, "<p>C:/a/b.png</p>");
  rt::Text second = "<p>2</p>";
  view.AppendHtml(second);
  EXPECT_EQ(Read("msg"), rt::Text(chat::kPageHeader) + "<p>C:/a/b.png</p><p>2</p>" + chat::kPageTail);
  rt::Text sheetBefore = Read("conf");
  view.Clear();
  EXPECT_EQ(Read("msg"), rt::Text(chat::kPageHeader) + chat::kPageTail);
  EXPECT_EQ(Read("conf"), sheetBefore);  // transparent, same styles and slices
}

TEST_F(ChatViewTest, StylesThatAreNotBuiltIn) {
  ChatView view;
  ChatViewOptions o;
  o.rightStyle = "mine.png";
  o.resourceFolder = Folder();
  view.Setup(browser_, o);
  EXPECT_EQ(view.GetBubbleStyle(1), "-1");
  EXPECT_EQ(view.GetBubbleStyle(2), "mine.png");
  EXPECT_FALSE(rt::FileExists(Folder() + "left.png"));
  EXPECT_FALSE(rt::FileExists(Folder() + "right.png"));
  rt::Text sheet = Read("conf");
  EXPECT_NE(sheet.find("url(mine.png) 62 48 37 66 fill"), rt::Text::npos);
  EXPECT_NE(sheet.find("url() 62 66 37 48 fill"), rt::Text::npos);
  // Without transparency: the default colour and no picture.
  EXPECT_NE(sheet.find("background-color:#ECECEC;"), rt::Text::npos);
  EXPECT_NE(sheet.find("background-image:url();"), rt::Text::npos);
}

TEST_F(ChatViewTest, SetBubbleStylesResetsSlicesAndKeepsBackground) {
  rt::Text picture = rt::ProgramPath(dir_.Path()) + "/bg.png";
  rt::WriteFile(picture, rt::Bytes{1, 2, 3});
  ChatView view;
  ChatViewOptions o;
  o.rightStyle = "3", o.rightSlice = "1 2 3 4", o.leftStyle = "4", o.leftSlice = "5 6 7 8";
  o.backgroundColor = 0x332211;
  o.backgroundPicture = picture;
  o.resourceFolder = Folder();
  view.Setup(browser_, o);
  EXPECT_EQ(ReadBytes("background"), (rt::Bytes{1, 2, 3}));
  EXPECT_NE(Read("conf").find("background-color:#112233;"), rt::Text::npos);
  EXPECT_NE(Read("conf").find("background-image:url(background);"), rt::Text::npos);

  view.SetBubbleStyles();  // no argument: the same sheet again
  EXPECT_NE(Read("conf").find("url(right.png) 1 2 3 4 fill"), rt::Text::npos);

  view.SetBubbleStyles("12");  // only a right style: both slices go back to their defaults
  EXPECT_EQ(ReadBytes("right.png"), BuiltIn("chat_bubble_right_12.png"));
  EXPECT_EQ(ReadBytes("left.png"), BuiltIn("chat_bubble_left_4.png"));
  rt::Text sheet = Read("conf");
  EXPECT_NE(sheet.find("url(right.png) 62 48 37 66 fill"), rt::Text::npos);
  EXPECT_NE(sheet.find("url(left.png) 62 66 37 48 fill"), rt::Text::npos);
  EXPECT_NE(sheet.find("background-color:#112233;"), rt::Text::npos);

  view.SetBubbleStyles("-1", std::nullopt, "0");
  sheet = Read("conf");
  EXPECT_NE(sheet.find("url() 62 48 37 66"), rt::Text::npos);
  EXPECT_NE(sheet.find("url(0) 62 66 37 48"), rt::Text::npos);
}

TEST_F(ChatViewTest, ParseMessageFragment) {
  ChatView view;
  auto bubble = view.ParseMessageFragment(chat::BuildChatBubble("1", 1, "7：5", "pic_tl.png", "bot", "hi", 0));
  EXPECT_EQ(bubble.Kind, 1);
  EXPECT_EQ(bubble.Side, 1);
  EXPECT_EQ(bubble.Time, "7：5");
  EXPECT_EQ(bubble.Nick, "bot");
  EXPECT_EQ(bubble.Bubble, "hi");
  EXPECT_EQ(bubble.Head, "");  // the builder's img has no blank before src
  EXPECT_EQ(bubble.Mark, "");
  // A bubble text that holds "</div>" (the builder closes no div of its own) is cut there.
  auto right = view.ParseMessageFragment("<div class=\"usermsg\">x</div><div class=\"bubble_right\">a</div>b</div>");
  EXPECT_EQ(right.Side, 2);
  EXPECT_EQ(right.Bubble, "a");
  auto spaced = view.ParseMessageFragment(
      "<div class=\"usermsg\">x</div><div class=\"head_right\"><img border=\"0\" src=\"h.png\">"
      "<div class=\"msgmark_right\"><img border=\"0\" src=\"m.png\">");
  EXPECT_EQ(spaced.Head, "h.png");
  EXPECT_EQ(spaced.Mark, "m.png");
  auto system = view.ParseMessageFragment("<div class=\"sysmsg\">note</div>");
  EXPECT_EQ(system.Kind, 2);
  EXPECT_EQ(system.Side, 0);
  EXPECT_EQ(system.Bubble, "note");
  auto other = view.ParseMessageFragment("<p>plain</p>");
  EXPECT_EQ(other.Kind, 2);
  EXPECT_EQ(other.Bubble, "");
}

// A resource folder removed while the program runs is made again with the
// view's own files, so that the page shows in its styles.
TEST_F(ChatViewTest, AFolderMadeAgainGetsTheViewsOwnFilesBack) {
  test::Put(dir_.File("own.png"), "OWN BACKGROUND");
  ChatViewOptions options = MainWindowOptions();
  options.transparent = 0;
  options.backgroundPicture = rt::ProgramPath(dir_.File("own.png"));
  const char* const kOwnFiles[] = {"conf", "right.png", "left.png", "background",
                                   "failed.png", "success.png", "info.png", "sysmsg.png"};
  struct Case {
    const char* name;
    bool styled;  // the styles changed before the folder goes
  } cases[] = {{"as set up", false}, {"after a change of styles", true}};
  for (const Case& c : cases) {
    ChatView view;
    view.Setup(browser_, options);
    if (c.styled) view.SetBubbleStyles("3", std::nullopt, "5");
    std::map<std::string, rt::Bytes> own;
    for (const char* name : kOwnFiles) own[name] = ReadBytes(name);
    std::filesystem::remove_all(dir_.File("res"));
    rt::Text html = "<p>after</p>";
    view.AppendHtml(html);
    EXPECT_NE(Read("msg").find("<p>after</p>"), rt::Text::npos) << c.name;
    for (const char* name : kOwnFiles) {
      EXPECT_FALSE(own[name].empty()) << c.name << name;
      EXPECT_EQ(ReadBytes(name), own[name]) << c.name << name;
    }
    std::filesystem::remove_all(dir_.File("res"));
  }
}

TEST_F(ChatViewTest, ScrollWaitsForEachHandle) {
  ChatView view;
  view.Setup(browser_, MainWindowOptions());
  int polls = 0;
  chat::WaitHandles->push_back([&] { return ++polls >= 3; });
  chat::WaitHandles->push_back(nullptr);
  view.ScrollToBottom(0);  // 0 waits without end: until signalled
  EXPECT_EQ(polls, 3);
  view.ScrollToBottom();
  EXPECT_EQ(polls, 4);
}

}  // namespace
