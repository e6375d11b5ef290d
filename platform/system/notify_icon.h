// Icons in the notification area, as the program asks for them: a record in
// the 32-bit form of the platform's notify-icon data and one call that adds,
// changes or deletes the icon it describes. The icon's mouse events come back
// to the owner window as its callback message, lParam holding the mouse code.
#pragma once
#include <cstdint>

namespace sys {

// 488 bytes, the form with the balloon fields and without the GUID; window
// and icon handles of this layer fit in 32 bits.
struct NotifyIconData {
  std::uint32_t cbSize;
  std::uint32_t hWnd;
  std::uint32_t uID;
  std::uint32_t uFlags;
  std::uint32_t uCallbackMessage;
  std::uint32_t hIcon;
  char szTip[128];
  std::uint32_t dwState;
  std::uint32_t dwStateMask;
  char szInfo[256];
  std::uint32_t uTimeout;
  char szInfoTitle[64];
  std::uint32_t dwInfoFlags;
};
static_assert(sizeof(NotifyIconData) == 488);

constexpr unsigned kNimAdd = 0, kNimModify = 1, kNimDelete = 2;
constexpr unsigned kNifMessage = 0x1, kNifIcon = 0x2, kNifTip = 0x4, kNifInfo = 0x10;
constexpr unsigned kNiifInfo = 0x1;
// Mouse codes of the callback message.
constexpr unsigned kWmLButtonDown = 0x201, kWmLButtonDblClk = 0x203,
                   kWmRButtonDown = 0x204, kWmMButtonDown = 0x207;

// Adds, modifies or deletes the icon of (hWnd, uID); texts are GBK. False when
// the icon cannot be added (it exists already, or no notification area runs:
// the icon is then kept and appears as soon as one starts), modified or
// deleted (no such icon).
bool ShellNotifyIcon(unsigned message, NotifyIconData* data);

}  // namespace sys
