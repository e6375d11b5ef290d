// The local wall-clock time.
#pragma once

namespace sys {

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime Now();

}  // namespace sys
