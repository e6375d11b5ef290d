// The time line of a user's bubble.
#pragma once
#include "platform/runtime/types.h"

namespace chat {

// Hour, a full-width colon and minute, without leading zeros: 9：5 at 09:05.
rt::Text ChatTimeText(int hour, int minute);

}  // namespace chat
