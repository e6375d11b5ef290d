// The main window: its creation, page navigation, launchers, minimise, drag
// and the hot keys.
#pragma once
#include "platform/runtime/types.h"

void RegisterMainWindowHandlers();
void OnMainWindowCreated();
void InitMainWindow();
// The avatar from the file "TX" names, or the built-in one.
void ShowUserAvatar();
rt::Text GetWindowsUserName();

void OnNavHomeClick();
void OnNavChatClick();
void OnNavToolsClick();
void OnNavSettingsClick();
void OnNavAboutClick();
void OnToolsButton11Click();
void OnMinimizeClick();
