#include "chat_bubble.h"

#include "platform/markup/fragment.h"
#include "text_routines.h"

namespace chat {

namespace {

// The bubble's template before and after its text.
const char kBubbleHead[] =
    "<div class=\"msg\">"
    "<div class=\"usermsg\">"
    "<div class=\"time\">%time%</div>"
    "<div class=\"head_%position%\">"
    "<a href=\"vuva://{%uid%}/\"target=_blank>"
    "<img border=\"0\"src=\"%head%\"width=\"40\"height=\"40\">"
    "</a></div>"
    "<div class=\"nick_%position%\">%nickname%</div>"
    "<div class=\"bubble_%position%\">";
const char kBubbleTail[] =
    "</div>"
    "<div class=\"msgmark_%position%\">"
    "<img border=\"0\"src=\"%msgmark%\">"
    "</div></div></div>";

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
      ReplaceTextPairs(marked, {{"%nickname%", nickname}, {"\\", "/"}, {"%uid%", uid}}));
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
