// Message boxes with the runtime's flags and default caption.
#pragma once
#include "types.h"

namespace rt {

// Flags as the platform defines them: buttons in the low four bits (0 OK,
// 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No), the icon in the next four (16
// error, 32 question, 48 warning, 64 information). Returns the button
// pressed (1 OK, 2 Cancel, 6 Yes, 7 No). Shown on the main thread as a
// dialog with its own title strip, centred over the active window (or the
// first one shown, or the screen).
int MessageBox(const Text& text, unsigned flags = 0, const Text& caption = "\xD0\xC5\xCF\xA2\xA3\xBA");

}  // namespace rt
