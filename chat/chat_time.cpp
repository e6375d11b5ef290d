#include "chat_time.h"

#include <string>

namespace chat {

rt::Text ChatTimeText(int hour, int minute) { return std::to_string(hour) + "：" + std::to_string(minute); }

}  // namespace chat
