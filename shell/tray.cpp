#include "tray.h"

#include <algorithm>
#include <cstring>

#include "config.h"
#include "globals.h"
#include "main_window.h"
#include "platform/runtime/ini.h"
#include "platform/system/shell_exec.h"

namespace {

const char kMain[] = "MainWindow";
const char kDefaultHomePage[] = "https://lumvale.studio/";
constexpr unsigned kIconSmall = 0;

// A text into a fixed field, cut to leave room for the closing zero.
template <std::size_t N>
void CopyField(char (&field)[N], const rt::Text& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

bool Notify(unsigned message) { return sys::ShellNotifyIcon(message, TrayIcon); }

void PopupTrayMenu(const TrayMenu& menu) {
  if (!menu.menu.empty()) rt::PopupMenu(menu.window, menu.menu, -5, -5, true);
}

}  // namespace

void RegisterTrayHandlers() {
  rt::RegisterHandlers({
      {"OnCloseClick", OnCloseClick},
      {"OnMenuVisitSite", OnMenuVisitSite},
      {"OnMenuAbout", OnMenuAbout},
      {"OnMenuOpenAssistant", OnMenuOpenAssistant},
  });
}

void OnCloseClick() {
  AddTrayIcon(rt::Unit(kMain), {}, {kMain, "托盘菜单"}, "澄翎助手", 1, "澄翎在托盘与你同行", sys::kNifInfo,
              "澄翎助手", ShowMainFromTrayEntry);
  rt::Unit(kMain).SetVisible(false);
}

bool AddTrayIcon(const rt::Unit& owner, const TrayMenu& leftClickMenu, const TrayMenu& rightClickMenu,
                 const rt::Text& tip, int balloon, const rt::Text& balloonText, unsigned balloonFlags,
                 const rt::Text& balloonTitle, void (*doubleClick)()) {
  TrayOwner->owner = owner;
  TrayOwner->ownerHandle = owner.WindowHandle();
  TrayOwner->leftClickMenu = leftClickMenu;
  TrayOwner->rightClickMenu = rightClickMenu;
  TrayOwner->doubleClick = doubleClick;

  SavedWindowProc = rt::SetWindowProc(TrayOwner->ownerHandle, TrayWindowProcEntry);
  TrayRefreshMessage = rt::RegisterWindowMessage("eMenu");

  TrayIcon->cbSize = sizeof(sys::NotifyIconData);
  TrayIcon->hWnd = static_cast<std::uint32_t>(TrayOwner->ownerHandle);
  TrayIcon->hIcon = static_cast<std::uint32_t>(rt::SendWindowMessage(TrayOwner->ownerHandle, rt::kWmGetIcon, kIconSmall, 0));
  TrayIcon->uID = 1;
  TrayIcon->uFlags = sys::kNifMessage | sys::kNifIcon | sys::kNifTip;
  TrayIcon->uCallbackMessage = kTrayCallbackMessage;
  CopyField(TrayIcon->szTip, tip);
  bool result = Notify(sys::kNimAdd);

  if (balloon == 1) {
    TrayIcon->uFlags = balloonFlags;
    CopyField(TrayIcon->szInfo, balloonText);
    CopyField(TrayIcon->szInfoTitle, balloonTitle);
    TrayIcon->dwInfoFlags = sys::kNiifInfo;
    result = Notify(sys::kNimModify);
  }
  TrayIconAdded = 1;
  return result;
}

std::intptr_t TrayWindowProcEntry(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  return TrayWindowProc(hwnd, msg, wparam, lparam);
}

std::intptr_t TrayWindowProc(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  // At exit the records go before the windows: then only pass messages on.
  if (TrayIcon && TrayOwner) {
    if (msg == kTrayCallbackMessage) {
      switch (lparam) {
        case sys::kWmLButtonDown: PopupTrayMenu(TrayOwner->leftClickMenu); break;
        case sys::kWmLButtonDblClk:
          if (TrayOwner->doubleClick) TrayOwner->doubleClick();
          break;
        case sys::kWmRButtonDown: PopupTrayMenu(TrayOwner->rightClickMenu); break;
        default: break;
      }
    } else if (msg == TrayRefreshMessage) {
      Notify(sys::kNimDelete);
      TrayIcon->uFlags = sys::kNifMessage | sys::kNifIcon | sys::kNifTip;
      Notify(sys::kNimAdd);
    } else if (msg == rt::kWmDestroy) {
      Notify(sys::kNimDelete);
    }
  }
  return rt::CallWindowProc(SavedWindowProc, hwnd, msg, wparam, lparam);
}

void RemoveTrayIcon() {
  if (TrayIconAdded != 1 || !TrayIcon) return;
  Notify(sys::kNimDelete);
  rt::SetWindowProc(TrayOwner->ownerHandle, SavedWindowProc);
}

void ShowMainFromTrayEntry() { ShowMainFromTray(); }

void ShowMainFromTray() {
  rt::Unit(kMain).SetVisible(true);
  rt::Unit(kMain).SetNumber(rt::Prop::Position, 3);
  RemoveTrayIcon();
}

void OnMenuOpenAssistant() { ShowMainFromTray(); }

void OnMenuAbout() {
  OnNavAboutClick();
  rt::Unit(kMain).SetVisible(true);
  RemoveTrayIcon();
}

void OnMenuVisitSite() { sys::OpenUrl(HomePageUrl()); }

rt::Text HomePageUrl() { return rt::ReadIni(ConfigPath(), "Lumvale helper", "homepage", kDefaultHomePage); }
