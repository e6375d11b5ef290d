#include "chat/chat_time.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatTimeText, NoLeadingZerosAndAFullWidthColon) {
  struct Case {
    int hour, minute;
    const char* text;
  } cases[] = {{9, 5, "9：5"}, {7, 5, "7：5"}, {14, 30, "14：30"}, {0, 0, "0：0"}, {23, 59, "23：59"}};
  for (auto c : cases) EXPECT_EQ(chat::ChatTimeText(c.hour, c.minute), c.text) << c.text;
  EXPECT_EQ(chat::ChatTimeText(9, 5), "9\xA3\xBA" "5");  // the colon in GBK
}

}  // namespace
