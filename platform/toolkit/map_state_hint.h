// The state a window manager gives a top-level window when it is mapped.
#pragma once

class QWidget;

namespace tk {

// Asks that the hidden `window` be mapped in its normal state next time.
// Qt marks a minimised window iconic in its hints and leaves the mark there
// when the window manager restores it, so the next show would map it
// minimised although Qt takes it for a normal window.
void MapNormallyNextTime(QWidget* window);

}  // namespace tk
