// The current local time and the runtime's text form of a date and time.
#pragma once
#include "types.h"

namespace rt {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

DateTime Now();
// "2026年12月12日8时5分0秒": numbers without leading zeros.
Text DateTimeText(const DateTime& t);

}  // namespace rt
