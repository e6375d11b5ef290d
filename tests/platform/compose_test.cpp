#include "platform/codepage/compose.h"

#include <gtest/gtest.h>

namespace {

TEST(Compose, MarksJoinTheirLettersWhereACharacterExists) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"", u""},
      {u"plain.txt", u"plain.txt"},
      {u"Cafe\u0301", u"Caf\u00E9"},
      {u"A\u030Angstro\u0308m", u"\u00C5ngstr\u00F6m"},
      {u"\u00E9t\u00E9", u"\u00E9t\u00E9"},  // already composed
      {u"q\u0301", u"q\u0301"},             // no such character: kept apart
      {u"\u62A5\u544A", u"\u62A5\u544A"},
      {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(codepage::Compose(c.in), c.out);
}

}  // namespace
