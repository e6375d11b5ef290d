// Moving a borderless window with the pointer, as the system's move loop does
// after a press on a window's caption.
#pragma once

class QWidget;

namespace rt {

// While the left button is held, `form` follows the pointer until the button
// is released. With the left button up (a right click, or a click already
// over) nothing moves.
void DragWindow(QWidget* form);

}  // namespace rt
