#include "login_window.h"

#include "account_lookup.h"
#include "built_in.h"
#include "config.h"
#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/msgbox.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "services/text_search.h"

namespace {

const char kLogin[] = "LoginWindow";
const char kKindLabel[] = "标签EX_用户名";
const char kNextButton[] = "按钮EX_next";
const char kPanel[] = "分组框EX_滚动";
const char kHint[] = "标签EX_提示";
const char kAvatar[] = "图片框EX_LOGO";
const char kNickname[] = "编辑框EX2";
// Half the avatar box's 90 pixels: a round picture.
constexpr long long kAvatarRadius = 45;

const char kQqKind[] = "登录QQ账号";
const char kBaiduKind[] = "登录百度账号";
const char kLocalKind[] = "登录用户名";
const char kNextStep[] = "下一步";
const char kConfirm[] = "登录";

// The damped overshoot.
constexpr int kSlideEasing = 32;
constexpr int kPanelWidth = 368;

// The next button waits while the panel waits for an answer: a click in that
// wait could otherwise open the main window before the account is known.
bool lookupRunning = false;
// Counts the look-ups asked; the return button drops the running one, whose
// answer then no longer lands (see CurrentLookup).
int lookupsAsked = 0;

rt::Unit Login(const char* unit) { return rt::Unit(kLogin, unit); }

void SetSlidePanelLeft(double value, double) { Login(kPanel).SetNumber(rt::Prop::Left, static_cast<long long>(value)); }

void ShowLoginStep2() {
  Login("按钮EX_return").SetVisible(true);
  Login("图片框EX5").SetVisible(true);
  Login(kNextButton).SetCaption(kConfirm);
}

void ResetNextButton() {
  Login("按钮EX_return").SetVisible(false);
  Login("图片框EX5").SetVisible(false);
  Login(kNextButton).SetCaption(kNextStep);
}

void SetHintLabelLeft(double value, double) { Login(kHint).SetNumber(rt::Prop::Left, static_cast<long long>(value)); }

void HintSlideDone() {}

void SlideHintIn() { Animator->Start(0, 106, kSlideEasing, SetHintLabelLeft, HintSlideDone); }

void OpenMainWindow() {
  rt::LoadWindow("MainWindow");
  rt::ProcessPendingMessages();
  rt::DestroyWindow(kLogin);
}

void OnLoginWindowCreated() {
  Login("选择夹EX1").SetNumber(rt::Prop::CurrentPage, 2);
  Login("按钮EX_return").SetVisible(false);
  // A fetched portrait sits round in the window's ring, whatever its own shape.
  Login(kAvatar).Call("SetCornerRadius", {kAvatarRadius});
}

// An account kind: its name in the kind label, the input page, the hint.
void ChooseKind(const char* kind) {
  Login(kKindLabel).SetCaption(kind);
  Login("选择夹EX1").SetNumber(rt::Prop::CurrentPage, 1);
  Login(kHint).SetCaption("登录无需密码哦");
}

void OnQqLoginClick() {
  ChooseKind(kQqKind);
  Login("标签EX4").SetCaption("QQ头像");
  Login("编辑框EX1").Call("SetFocus");
  SlideHintIn();
}

void OnBaiduLoginClick() {
  ChooseKind(kBaiduKind);
  Login("标签EX4").SetCaption("百度头像");
  Login("编辑框EX1").Call("SetFocus");
  SlideHintIn();
}

void OnLocalLoginClick() {
  Login(kKindLabel).SetCaption(kLocalKind);
  Login(kNextButton).SetCaption(kConfirm);
  Login("选择夹EX1").SetNumber(rt::Prop::CurrentPage, 1);
  Login(kHint).SetCaption("登录无需密码哦");
  Login("编辑框EX1").Call("SetFocus");
  SlideHintIn();
}

// While the panel waits for an answer it shows no earlier account, says that
// it is asking, and its next button is off.
void ShowAsking(bool asking) {
  Login(kNextButton).SetEnabled(!asking);
  Login(kNickname).Call("SetPlaceholder", {rt::Text(asking ? "正在查询…" : "")});
  if (!asking) return;
  Login(kNickname).SetCaption("");
  Login(kAvatar).SetPicture({});
}

// The first step of a QQ or Baidu login: slide to the second half, look up.
// The return button shows with its backdrop: without it the white caption
// lies on the white page.
void LookUp(void (*lookup)()) {
  Login("按钮EX_return").SetVisible(true);
  Login("图片框EX5").SetVisible(true);
  Animator->Start(0, -kPanelWidth, kSlideEasing, SetSlidePanelLeft, ShowLoginStep2);
  Login(kAvatar).SetNumber(rt::Prop::DisplaySetting, 2001);
  // Nothing of an earlier look-up stays in memory for this one to record.
  UserNickname.clear();
  UserAvatar.clear();
  const int asked = ++lookupsAsked;
  lookupRunning = true;
  ShowAsking(true);
  lookup();
  if (asked != lookupsAsked) return;  // dropped on the way back
  lookupRunning = false;
  if (rt::IsWindowLoaded(kLogin)) ShowAsking(false);
}

void OnNextClick() {
  if (lookupRunning) return;
  const rt::Text input = Login("编辑框EX1").Caption();
  if (input.empty()) return;
  const rt::Text step = Login(kNextButton).Caption();
  const rt::Text kind = Login(kKindLabel).Caption();
  if (step == kNextStep && kind == kQqKind) return LookUp(LookupQqAccount);
  if (step == kNextStep && kind == kBaiduKind) return LookUp(LookupBaiduAccount);
  if (kind == kLocalKind) {
    // A name of blanks is no name, as the empty one.
    if (services::TrimSpaces(input).empty()) return;
    UserAvatar = BuiltIn("avatar_default.png");
    UserNickname = input;
    RecordAccount();
    rt::WriteFile(rt::ProgramDir() + "/portrait.png", UserAvatar);
  }
  OpenMainWindow();
}

// Going back drops a look-up still waiting: its answer, for the input as it
// was, no longer lands.
void OnReturnClick() {
  if (!Animator->Start(-kPanelWidth, 0, kSlideEasing, SetSlidePanelLeft, ResetNextButton) || !lookupRunning) return;
  ++lookupsAsked;
  lookupRunning = false;
  ShowAsking(false);
}

void OnLoginPanelDrag() {
  rt::SendWindowMessage(Login("").WindowHandle(), rt::kWmNcLButtonDown, rt::kHtCaption, 0);
}

// Each bar is set outright on every enter and leave; nothing is remembered.
void SetBar(const char* bar, bool hover) {
  Login(bar).SetPicture(BuiltIn(hover ? "login_bar_hover.png" : "login_bar.png"));
}

void OnNextButtonHoverIn() { SetBar("图片框EX3", true); }
void OnNextButtonHoverOut() { SetBar("图片框EX3", false); }
void OnReturnButtonHoverIn() { SetBar("图片框EX5", true); }
void OnReturnButtonHoverOut() { SetBar("图片框EX5", false); }
void OnQqButtonHoverIn() { SetBar("图片框EX_QQ登录", true); }
void OnQqButtonHoverOut() { SetBar("图片框EX_QQ登录", false); }
void OnQqIconHoverIn() { SetBar("图片框EX_QQ登录", true); }
void OnQqIconHoverOut() { SetBar("图片框EX_QQ登录", false); }
void OnBaiduButtonHoverIn() { SetBar("图片框EX_百度登录", true); }
void OnBaiduButtonHoverOut() { SetBar("图片框EX_百度登录", false); }
void OnBaiduIconHoverIn() { SetBar("图片框EX_百度登录", true); }
void OnBaiduIconHoverOut() { SetBar("图片框EX_百度登录", false); }
void OnLocalButtonHoverIn() { SetBar("图片框EX_本地登录", true); }
void OnLocalButtonHoverOut() { SetBar("图片框EX_本地登录", false); }
void OnLocalIconHoverIn() { SetBar("图片框EX_本地登录", true); }
void OnLocalIconHoverOut() { SetBar("图片框EX_本地登录", false); }

}  // namespace

int CurrentLookup() { return lookupsAsked; }

void RecordAccount() {
  if (!SaveAccount()) rt::MessageBox("账号保存失败", 0);
}

void RegisterLoginWindowHandlers() {
  rt::RegisterHandlers({
      {"OnLoginWindowCreated", OnLoginWindowCreated},
      {"OnQqLoginClick", OnQqLoginClick},
      {"OnBaiduLoginClick", OnBaiduLoginClick},
      {"OnLocalLoginClick", OnLocalLoginClick},
      {"OnNextClick", OnNextClick},
      {"OnReturnClick", OnReturnClick},
      {"OnLoginPanelDrag", OnLoginPanelDrag},
      {"OnNextButtonHoverIn", OnNextButtonHoverIn},
      {"OnNextButtonHoverOut", OnNextButtonHoverOut},
      {"OnReturnButtonHoverIn", OnReturnButtonHoverIn},
      {"OnReturnButtonHoverOut", OnReturnButtonHoverOut},
      {"OnQqButtonHoverIn", OnQqButtonHoverIn},
      {"OnQqButtonHoverOut", OnQqButtonHoverOut},
      {"OnQqIconHoverIn", OnQqIconHoverIn},
      {"OnQqIconHoverOut", OnQqIconHoverOut},
      {"OnBaiduButtonHoverIn", OnBaiduButtonHoverIn},
      {"OnBaiduButtonHoverOut", OnBaiduButtonHoverOut},
      {"OnBaiduIconHoverIn", OnBaiduIconHoverIn},
      {"OnBaiduIconHoverOut", OnBaiduIconHoverOut},
      {"OnLocalButtonHoverIn", OnLocalButtonHoverIn},
      {"OnLocalButtonHoverOut", OnLocalButtonHoverOut},
      {"OnLocalIconHoverIn", OnLocalIconHoverIn},
      {"OnLocalIconHoverOut", OnLocalIconHoverOut},
  });
}
