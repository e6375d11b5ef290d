#include "main_window.h"

#include "account_lookup.h"
#include "built_in.h"
#include "config.h"
#include "entry.h"
#include "globals.h"
#include "greeting.h"
#include "quick_search.h"
#include "platform/imaging/image.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/msgbox.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/picture_file.h"
#include "platform/runtime/window.h"
#include "platform/system/hotkey.h"
#include "platform/system/shell_exec.h"
#include "skin_window.h"

namespace {

const char kMain[] = "MainWindow";
const char kPages[] = "选择夹EX_主体";

rt::Unit Main(const char* unit) { return rt::Unit(kMain, unit); }

const char kCredits[] =
    "澄翎助手 制作名单\r\n"
    "界面与交互：林澄\r\n"
    "联系：lin.cheng@lumvale.studio\r\n"
    "对话与检索：苏翎\r\n"
    "联系：su.ling@lumvale.studio\r\n"
    "\r\n"
    "感谢每一位使用澄翎助手的朋友\r\n"
    "Lumvale Studio 出品";

const char* const kNavButtons[] = {"超级按钮EX_首页", "超级按钮EX_AI助手", "超级按钮EX_工具箱", "超级按钮EX_设置",
                                   "超级按钮EX_关于"};

// Shows a page and highlights one page button, the others off.
void ShowPage(int page, const char* highlighted) {
  Main(kPages).SetNumber(rt::Prop::CurrentPage, page);
  for (const char* button : kNavButtons)
    if (std::string_view(button) != highlighted) Main(button).SetHighlight(false);
  Main(highlighted).SetHighlight(true);
}

void ShowSettingsPage(const char* title, int dotTop, const char* highlighted, int subPage) {
  Main("标题").SetCaption(title);
  Main("圆点标签").SetNumber(rt::Prop::Top, dotTop);
  for (const char* button : {"超级按钮EX_基本", "超级按钮EX_高级", "超级按钮EX_独立"})
    Main(button).SetHighlight(std::string_view(button) == highlighted);
  Main("设置选择夹").SetNumber(rt::Prop::CurrentPage, subPage);
}

void Launch(const char* program) { sys::ShellOpen(rt::ProgramDir() + program); }

void OnSettingsBasicClick() { ShowSettingsPage("基本设置", 21, "超级按钮EX_基本", 1); }
void OnSettingsAdvancedClick() { ShowSettingsPage("高级设置", 83, "超级按钮EX_高级", 2); }
void OnSettingsIndependentClick() { ShowSettingsPage("独立设置", 145, "超级按钮EX_独立", 3); }
void OnMusicToolClick() { Launch("/Include/music_lv.exe"); }
void OnNewsToolClick() { Launch("/Include/news_lv.exe"); }
void OnPasswordToolClick() { Launch("/Include/key_lv.exe"); }
void OnOcrToolClick() { Launch("/Include/ocr_lv.exe"); }
void OnCollectLogClick() {}

void OnMainPageDrag() {
  rt::SendWindowMessage(Main("").WindowHandle(), rt::kWmNcLButtonDown, rt::kHtCaption, 0);
}

}  // namespace

void RegisterMainWindowHandlers() {
  rt::RegisterHandlers({
      {"OnMainWindowCreated", OnMainWindowCreated},
      {"OnNavHomeClick", OnNavHomeClick},
      {"OnNavChatClick", OnNavChatClick},
      {"OnNavToolsClick", OnNavToolsClick},
      {"OnNavSettingsClick", OnNavSettingsClick},
      {"OnNavAboutClick", OnNavAboutClick},
      {"OnToolsButton11Click", OnToolsButton11Click},
      {"OnSettingsBasicClick", OnSettingsBasicClick},
      {"OnSettingsAdvancedClick", OnSettingsAdvancedClick},
      {"OnSettingsIndependentClick", OnSettingsIndependentClick},
      {"OnMusicToolClick", OnMusicToolClick},
      {"OnNewsToolClick", OnNewsToolClick},
      {"OnPasswordToolClick", OnPasswordToolClick},
      {"OnOcrToolClick", OnOcrToolClick},
      {"OnCollectLogClick", OnCollectLogClick},
      {"OnMinimizeClick", OnMinimizeClick},
      {"OnMainPageDrag", OnMainPageDrag},
  });
}

void OnMainWindowCreated() {
  rt::ProcessPendingMessages();
  rt::LoadWindow("SkinWindow");
  Main("标签EX_开发者").SetCaption(kCredits);
  InitMainWindow();
}

void ShowUserAvatar() {
  // A saved file that is no picture (an error page) shows the default, as no file does.
  UserAvatar = rt::ReadPictureFile(rt::ReadIni(ConfigPath(), "sign up", "TX", ""));
  Main("图片框EX_头像").SetPicture(img::IsShownPicture(UserAvatar) ? UserAvatar : BuiltIn("avatar_default.png"));
  Main("图片框EX_头像").SetNumber(rt::Prop::DisplaySetting, 2001);
  // A fetched portrait takes the default avatar's rounded corners (16 on its 115 pixels).
  Main("图片框EX_头像").Call("SetCornerRadius", {14LL});
}

void InitMainWindow() {
  StartThread(ApplySavedSkinThread);
  Main("图片框EX_logo").SetPicture(BuiltIn("logo.png"));

  rt::Text userName = GetWindowsUserName();
  UserNickname = rt::ReadIni(ConfigPath(), "sign up", "ID", userName);

  ShowUserAvatar();

  StartThread(GreetingThread);

  rt::Unit choice = Main("组合框EX1");
  choice.Call("AddItem", {rt::Text("本地"), 0LL});
  choice.Call("AddItem", {rt::Text("网络"), 1LL});
  choice.SetNumber(rt::Prop::CurrentItem, 1);

  StartThread(SearchEngineThread);
  StartThread(ResultListThread);

  chat::ChatViewOptions transcript;
  transcript.rightStyle = "14", transcript.rightSlice = "63 45 32 66";
  transcript.leftStyle = "14", transcript.leftSlice = "48 80 48 35";
  transcript.transparent = 1;
  Transcript->Setup(Main("浏览框EX1"), transcript);
  rt::Text folder = Transcript->GetResourceFolder();
  // Without a portrait the user's bubbles show the default avatar, as the home page does.
  const rt::Bytes portrait = rt::ReadPictureFile(rt::ProgramDir() + "/portrait.png");
  rt::WriteFile(folder + "pic_ai.png", IsPortrait(portrait) ? portrait : BuiltIn("avatar_default.png"));
  rt::WriteFile(folder + "pic_tl.png", BuiltIn("chatbot_avatar.png"));

  // The service's address and key are settings, the built-in ones by default.
  Chatbot->SetEndpoint(rt::ReadIni(ConfigPath(), "chatbot", "endpoint", chat::kBuiltInChatbotEndpoint));
  Chatbot->SetKey(rt::ReadIni(ConfigPath(), "chatbot", "key", chat::kBuiltInChatbotKey));

  DeleteHotKeyId = sys::RegisterHotKey(Main(""), 0, 0x2E, Main("标签2"));
  EnterHotKeyId = sys::RegisterHotKey(Main(""), 0, 0x0D, Main("标签2"));
}

rt::Text GetWindowsUserName() {
  // The platform's call fills a buffer of 50 bytes and fails when the name
  // does not fit.
  rt::Text name = sys::UserName();
  return name.size() < 50 ? name : rt::Text();
}

void OnNavHomeClick() { ShowPage(1, "超级按钮EX_首页"); }
void OnNavChatClick() { ShowPage(5, "超级按钮EX_AI助手"); }
void OnNavToolsClick() { ShowPage(3, "超级按钮EX_工具箱"); }
void OnNavAboutClick() { ShowPage(6, "超级按钮EX_关于"); }
void OnNavSettingsClick() { rt::MessageBox("暂不开放设置", 0); }
// The tile leads to the toolbox page it sits on, with that page's button lit.
void OnToolsButton11Click() { ShowPage(3, "超级按钮EX_工具箱"); }
void OnMinimizeClick() { Main("").SetNumber(rt::Prop::Position, 1); }
