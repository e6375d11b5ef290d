// The HTML of one chat message: time line, round head picture (a link),
// nickname, bubble and mark picture, filled into a fixed template.
#pragma once
#include "platform/runtime/types.h"

namespace chat {

// `side` 1 is the left side, anything else the right. `mark` 0 success,
// 1 failed, 2 info, any other number no mark picture. The text goes in as
// HTML, unescaped, but balanced on its own first: what it opens it closes,
// and it closes nothing of the bubble.
rt::Text BuildChatBubble(const rt::Text& uid, int side, const rt::Text& time = {}, const rt::Text& head = {},
                         const rt::Text& nickname = {}, const rt::Text& text = {}, int mark = 0);

}  // namespace chat
