#include "chat/chat_bubble.h"

#include <gtest/gtest.h>

#include "platform/markup/fragment.h"

namespace {

using chat::BuildChatBubble;

TEST(BuildChatBubble, WholeBubbleOfTheChatPage) {
  EXPECT_EQ(BuildChatBubble("0", 2, "9：5", "pic_ai.png", "<FONT color=FFFFFF> 澄翎 </FONT>", "你好", -1),
            "<div class=\"msg\"><div class=\"usermsg\"><div class=\"time\">9：5</div>"
            "<div class=\"head_right\"><a href=\"vuva://{0}/\"target=_blank>"
            "<img border=\"0\"src=\"pic_ai.png\"width=\"40\"height=\"40\"></a></div>"
            "<div class=\"nick_right\"><FONT color=FFFFFF> 澄翎 </FONT></div>"
            "<div class=\"bubble_right\">你好</div>"
            "<div class=\"msgmark_right\"><img border=\"0\"src=\"\"></div></div></div>");
}

TEST(BuildChatBubble, SidesAndMarks) {
  struct Case {
    int side;
    const char* word;
  } sides[] = {{1, "left"}, {2, "right"}, {0, "right"}, {-5, "right"}};
  for (auto c : sides) {
    rt::Text html = BuildChatBubble("1", c.side);
    for (const char* cls : {"head_", "nick_", "bubble_", "msgmark_"})
      EXPECT_NE(html.find(rt::Text(cls) + c.word + "\""), rt::Text::npos) << c.side << cls;
  }
  struct Mark {
    int mark;
    const char* file;
  } marks[] = {{0, "success.png"}, {1, "failed.png"}, {2, "info.png"}, {-1, ""}, {7, ""}};
  for (auto m : marks)
    EXPECT_NE(BuildChatBubble("1", 1, "", "", "", "", m.mark).find("src=\"" + rt::Text(m.file) + "\">"),
              rt::Text::npos)
        << m.mark;
  EXPECT_NE(BuildChatBubble("1", 1).find("src=\"success.png\""), rt::Text::npos);  // mark not given counts as 0
}

TEST(BuildChatBubble, ValuesPassThroughLaterPairs) {
  EXPECT_NE(BuildChatBubble("1", 1).find("<div class=\"time\"></div>"), rt::Text::npos);
  EXPECT_NE(BuildChatBubble("0", 1).find("vuva://{0}/"), rt::Text::npos);
  // Markup stays markup; a backslash becomes a slash, but not in the user id.
  rt::Text html = BuildChatBubble("a\\b", 1, "", "", "NICK", "<b>C:\\x</b> %NICKNAME% %uid% %time%");
  EXPECT_NE(html.find("<b>C:/x</b> NICK a\\b %time%"), rt::Text::npos) << html;
  EXPECT_NE(html.find("vuva://{a\\b}/"), rt::Text::npos);
  // 鈂 (0x81 0x5C) keeps its second byte.
  EXPECT_NE(BuildChatBubble("1", 1, "", "", "", "\x81\x5C").find("\x81\x5C</div>"), rt::Text::npos);
}

TEST(BuildChatBubble, TheTextEndsInsideItsBubble) {
  const std::string tail = "<div class=\"msgmark_left\"><img border=\"0\"src=\"\"></div></div></div>";
  struct Case {
    const char* text;
    const char* shown;  // what stands between the bubble's div and its end
  } cases[] = {
      {"x</div></div></div><div style=\"position:fixed\">cover", "x<div style=\"position:fixed\">cover</div>"},
      {"</div>", ""},
      {"<b>open", "<b>open</b>"},
      {"<p>a<p>b", "<p>a</p><p>b</p>"},
      {"<b>balanced</b> a &amp; b", "<b>balanced</b> a &amp; b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildChatBubble("1", 1, "", "", "", c.text, -1),
              "<div class=\"msg\"><div class=\"usermsg\"><div class=\"time\"></div>"
              "<div class=\"head_left\"><a href=\"vuva://{1}/\"target=_blank>"
              "<img border=\"0\"src=\"\"width=\"40\"height=\"40\"></a></div>"
              "<div class=\"nick_left\"></div><div class=\"bubble_left\">" + std::string(c.shown) + "</div>" + tail)
        << c.text;
}

// Whatever the text, the page's own rewriting of the whole bubble finds
// nothing to change: every element of the template stands where it was.
TEST(BuildChatBubble, TheBubbleComesThroughThePagesRewritingWhole) {
  const char* const texts[] = {
      "x</div></div></div><div style=\"position:fixed\">cover", "</body></html><body hidden>", "<table><tr><td>cell",
      "<select><option>a", "<a href=x><div>in a link", "<b><p>misnested</b></p>", "<form><div></form>", "<p\\><div\\x>",
      "<plaintext\\>rest", "<textarea>raw", "<svg><p>out</svg>", "<!--", "<li><ul><li>", "%NICKNAME%</div>%uid%",
  };
  for (const char* text : texts) {
    const rt::Text bubble = BuildChatBubble("1", 1, "", "h.png", "<FONT color=FFFFFF></FONT>", text, -1);
    EXPECT_EQ(markup::StandAloneFragment(bubble), bubble) << text;
    EXPECT_TRUE(bubble.ends_with("</div><div class=\"msgmark_left\"><img border=\"0\"src=\"\"></div></div></div>"))
        << text;
  }
}

}  // namespace
