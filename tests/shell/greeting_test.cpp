// The greeting's phrase by the hour that the runtime's date-and-time text holds.
#include "shell/greeting.h"

#include <gtest/gtest.h>

#include "platform/runtime/date_time.h"

namespace {

TEST(Greeting, PhraseAtEveryBoundaryOfTheDay) {
  struct Case {
    int hour, minute;
    const char* phrase;
  };
  const Case cases[] = {
      {5, 59, "凌晨了,"},  {6, 0, "早上好,"},   {10, 59, "早上好,"}, {11, 0, "中午好,"},
      {12, 59, "中午好,"}, {13, 0, "下午好,"},  {16, 59, "下午好,"}, {17, 0, "晚上好,"},
      {22, 59, "晚上好,"}, {23, 0, "深夜了,"},  {23, 59, "深夜了,"}, {0, 0, "凌晨了,"},
      {8, 15, "早上好,"},
  };
  for (const Case& c : cases) {
    rt::Text text = rt::DateTimeText({2026, 12, 12, c.hour, c.minute, 0});
    EXPECT_EQ(GreetingPhrase(text), c.phrase) << c.hour << ":" << c.minute;
  }
}

TEST(Greeting, TextsWithoutAProperHour) {
  EXPECT_EQ(GreetingPhrase(""), "凌晨了,");          // no hour: 0
  EXPECT_EQ(GreetingPhrase("12日时30分"), "凌晨了,");  // empty hour: 0
  EXPECT_EQ(GreetingPhrase("12日-3时"), "");          // negative: no phrase
}

TEST(DateTimeText, DayBeforeRiHourBeforeShi) {
  EXPECT_EQ(rt::DateTimeText({2026, 1, 2, 8, 5, 0}), "2026年1月2日8时5分0秒");
  EXPECT_EQ(rt::DateTimeText({2026, 12, 31, 23, 59, 59}), "2026年12月31日23时59分59秒");
}

}  // namespace
