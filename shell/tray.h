// The tray icon: closing the main window puts it into the notification area,
// and the icon's clicks and menu bring the window back or end the program.
#pragma once
#include <cstdint>

#include "platform/runtime/window.h"
#include "platform/system/notify_icon.h"

// The icon's record, handed to the notification area as it is.
struct TrayIconData : sys::NotifyIconData {};

// A template menu: its window and its name; an empty name is no menu.
struct TrayMenu {
  rt::Text window;
  rt::Text menu;
};

// The window that owns the icon and what the icon's clicks do.
struct TrayBinding {
  rt::Unit owner{""};
  std::intptr_t ownerHandle = 0;
  TrayMenu leftClickMenu;
  TrayMenu rightClickMenu;
  void (*doubleClick)() = nullptr;
};

constexpr unsigned kTrayCallbackMessage = 2000;

void RegisterTrayHandlers();

void OnCloseClick();
// Binds the icon to `owner`, subclasses the owner and adds the icon (with a
// balloon when `balloon` is 1); the result of the last notification call.
bool AddTrayIcon(const rt::Unit& owner, const TrayMenu& leftClickMenu, const TrayMenu& rightClickMenu,
                 const rt::Text& tip, int balloon, const rt::Text& balloonText, unsigned balloonFlags,
                 const rt::Text& balloonTitle, void (*doubleClick)());
std::intptr_t TrayWindowProcEntry(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
std::intptr_t TrayWindowProc(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
void RemoveTrayIcon();
void ShowMainFromTrayEntry();
void ShowMainFromTray();

void OnMenuOpenAssistant();
void OnMenuAbout();
void OnMenuVisitSite();
// The maker's home page: [Lumvale helper] homepage, or the built-in address.
rt::Text HomePageUrl();
