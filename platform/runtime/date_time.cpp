#include "date_time.h"

#include <ctime>
#include <string>

#include "platform/codepage/codepage.h"

namespace rt {

DateTime Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

Text DateTimeText(const DateTime& t) {
  using std::to_string;
  return codepage::Utf8ToGbk(to_string(t.year) + "年" + to_string(t.month) + "月" + to_string(t.day) + "日" +
                             to_string(t.hour) + "时" + to_string(t.minute) + "分" + to_string(t.second) + "秒");
}

}  // namespace rt
