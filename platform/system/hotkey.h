// System-wide hot keys: a key press anywhere on the display reaches the
// program, whatever window has the focus.
#pragma once
#include "platform/runtime/window.h"

namespace sys {

constexpr int kFirstHotKeyId = 33001;

// Registers the key (a virtual-key code, with modifier bits 1 Alt, 2 Ctrl,
// 4 Shift, 8 Win) on `window`. The first registration on a window subclasses
// it to catch WM_HOTKEY; each press then raises the "feedback" event of
// `label` with the id. Ids count from 33001 in the order of registration (a
// failed one uses up its id too); 0 when the key cannot be had (another
// client holds it, or there is no display).
int RegisterHotKey(const rt::Unit& window, unsigned modifiers, unsigned virtualKey, const rt::Unit& label);

}  // namespace sys
