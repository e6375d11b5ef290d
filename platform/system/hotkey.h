// Hot keys: a key pressed in any of the program's windows reaches the
// program, whatever unit has the focus, unless that unit has a use for it.
// Other programs keep their keys.
#pragma once
#include "platform/runtime/window.h"

namespace sys {

constexpr int kFirstHotKeyId = 33001;

// Registers the key (a virtual-key code, with modifier bits 1 Alt, 2 Ctrl,
// 4 Shift, 8 Win) on `window`. The first registration on a window subclasses
// it to catch WM_HOTKEY; each press then raises the "feedback" event of
// `label` with the id. A press counts while one of the program's windows is
// active and no unit of it takes the key itself (a text box takes Delete),
// and not while a message box is open. Ids count from 33001 in the order of
// registration (a failed one uses up its id too); 0 when the key cannot be
// had (another client of the display holds it system-wide).
int RegisterHotKey(const rt::Unit& window, unsigned modifiers, unsigned virtualKey, const rt::Unit& label);

}  // namespace sys
