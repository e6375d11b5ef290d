#include "chat_bubble.h"

#include "platform/markup/fragment.h"
#include "text_routines.h"
#include "transcript_page.h"

namespace chat {

namespace {

// The text stands in the bubble's msg, usermsg and bubble elements, and in
// a record's box once a history of the page is imported.
constexpr std::size_t kLevelsAroundText = 4;

const char* MarkFile(int mark) {
  switch (mark) {
    case 0: return "success.png";
    case 1: return "failed.png";
    case 2: return "info.png";
    default: return "";
  }
}

}  // namespace

rt::Text BuildChatBubble(const rt::Text& uid, int side, const rt::Text& time, const rt::Text& head,
                         const rt::Text& nickname, const rt::Text& text, int mark) {
  // The text meets the pairs that follow it in the template's two passes,
  // then is balanced alone, as the content of the bubble's div: no end tag
  // of it can close an element of the template.
  const rt::Text marked = ReplaceTextPairs(text, {{"%msgmark%", MarkFile(mark)}});
  const rt::Text shown = markup::StandAloneFragment(
      ReplaceTextPairs(marked, {{"%nickname%", nickname}, {"\\", "/"}, {"%uid%", uid}}), kLevelsAroundText);
  // Two passes in this order: what the first pass inserts meets the pairs of
  // the second, so backslashes of every value but the user id become slashes.
  auto fill = [&](const char* part) {
    rt::Text html = ReplaceTextPairs(part, {{"%time%", time},
                                            {"%position%", side == 1 ? "left" : "right"},
                                            {"%head%", head},
                                            {"%msgtext%", shown},
                                            {"%msgmark%", MarkFile(mark)}});
    return ReplaceTextPairs(html, {{"%nickname%", nickname}, {"\\", "/"}, {"%uid%", uid}});
  };
  return fill(kBubbleHead) + shown + fill(kBubbleTail);
}

}  // namespace chat
