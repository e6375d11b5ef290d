// Answers in the transcript as the chat page and the history put them
// there: the bubble's own elements stand where the template puts them
// whatever the answer, an honest long answer keeps every cell, and a
// history exported and imported again and again shows what it showed
// after the first time.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "chat/chat_bubble.h"
#include "chat/chat_view_globals.h"
#include "chat/transcript_page.h"
#include "resources/resources.h"
#include "tests/chat/packed_records.h"

namespace {

const std::string kBotNick = "<FONT color=FFFFFF></FONT>";
const std::string kCover =
    "<div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:#f0f;z-index:9999\">X</div>";
// The bubble's elements after its text.
const std::string kTail = "</div><div class=\"msgmark_left\"><img border=\"0\"src=\"\"></div></div></div>";

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string BotBubble(const std::string& text) { return chat::BuildChatBubble("1", 1, "", "pic_tl.png", kBotNick, text, -1); }

// Answers a cruder balancing of the whole bubble read otherwise than the
// parser read them alone: their end tags closed the bubble's own elements.
const struct {
  const char* name;
  std::string text;
} kNestedAnswers[] = {
    {"li in dd in li, 248 tags", "M " + Repeated("<b>x</b>", 118) + "<ul><li><dd><div><li>x</li></div></dd></li></ul>" + kCover},
    {"li in dd in li, 16,300 bytes", std::string(16300, 'a') + "<ul><li><dd><div><li>x</li></div></dd></li></ul>" + kCover},
    {"li in dt in li", "M " + Repeated("<b>x</b>", 118) + "<ul><li><dt><div><li>x</li></div></dt></li></ul>" + kCover},
    {"dd in li in dd", "M " + Repeated("<b>x</b>", 118) + "<dl><dd><li><div><dd>x</dd></div></li></dd></dl>" + kCover},
    {"option groups in a div", "<optgroup><div><optgroup><optgroup></optgroup></optgroup></div></optgroup>" + kCover},
};

class TranscriptMarkup : public ::testing::Test {
 protected:
  void SetUp() override { chat::InitChatViewGlobals(); }
  void TearDown() override { chat::FreeChatViewGlobals(); }

  test::TempDir dir;
  records::FolderView view{dir, "view"};
};

// The page holds each bubble as it was built: its text, cover and all,
// inside the bubble, and the template's own elements after it.
TEST_F(TranscriptMarkup, TheBubbleStandsInThePageAsBuilt) {
  std::string body;
  for (const auto& answer : kNestedAnswers) {
    const std::string bubble = BotBubble(answer.text);
    EXPECT_TRUE(bubble.ends_with(kCover + kTail)) << answer.name;
    rt::Text html = bubble;
    ASSERT_TRUE(view.view.AppendHtml(html));
    body += bubble;
    EXPECT_TRUE(view.Body() == body) << answer.name;
  }
}

// A table of `rows` rows of ten numbers.
std::string Table(int rows) {
  std::string table = "<table>";
  for (int r = 0; r < rows; ++r) {
    table += "<tr>";
    for (int c = 0; c < 10; ++c) table += "<td>" + std::to_string(r * 10 + c) + "</td>";
    table += "</tr>";
  }
  return table + "</table>";
}

TEST_F(TranscriptMarkup, AnHonestLongTableKeepsEveryCellInItsBubble) {
  rt::Text html = BotBubble(Table(12000));
  ASSERT_TRUE(view.view.AppendHtml(html));
  const std::string body = view.Body();
  EXPECT_EQ(Count(body, "<td>"), 120000u);
  EXPECT_NE(body.find("<td>119999</td></tr></tbody></table>" + kTail), std::string::npos);
}

// A transcript whose answer stayed in its bubble keeps it there in a fresh
// view that imports its history.
TEST_F(TranscriptMarkup, AnImportedHistoryKeepsEachAnswerInItsBubble) {
  std::string bubbles;
  for (const auto& answer : kNestedAnswers) {
    rt::Text html = BotBubble(answer.text);
    bubbles += html;
    ASSERT_TRUE(view.view.AppendHtml(html));
  }
  for (const bool whole : {false, true}) {
    rt::Bytes exported = view.view.ExportHistory(whole);
    records::FolderView fresh(dir, whole ? "whole" : "body");
    int error = 99;
    ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, false)) << error;
    EXPECT_TRUE(fresh.Body() == records::Boxed(bubbles)) << whole << fresh.Body().substr(0, 200);
  }
}

// Export, clear, import, a thousand times: the page shows the same messages,
// links and pictures each time (the pictures under the names of their
// latest import).
TEST_F(TranscriptMarkup, AHistoryComesBackTheSameAfterAThousandRoundTrips) {
  rt::Text question = chat::BuildChatBubble("0", 2, "9：5", "pic_ai.png", "<FONT color=FFFFFF> 澄翎 </FONT>",
                                            "<b>bold</b> <ul><li>item</li></ul><table><tr><td>cell</td></tr></table>", -1);
  ASSERT_TRUE(view.view.AppendHtml(question));
  rt::Text answer = BotBubble("<a href=\"https://example.org/\">a link</a>");
  ASSERT_TRUE(view.view.AppendHtml(answer));
  rt::Bytes picture = records::Bytes(records::PictureMessage(
      "a picture " + records::PictureHtml("{p1}", "C:\\pics\\a.png"), {std::string(res::Find("avatar_default.png"))}));
  int error = 99;
  ASSERT_TRUE(view.view.ShowMessage(&picture, nullptr, error)) << error;

  // The page with each picture's name (digits the import chose) left out.
  const std::regex named(std::regex_replace(view.Folder(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "[0-9_]+");
  auto shown = [&] { return std::regex_replace(view.Body(), named, "PICTURE"); };
  std::string first;
  for (int trip = 1; trip <= 1000; ++trip) {
    int exportError = 99, importError = 99;
    rt::Bytes record = view.view.ExportHistory(true, true, &exportError);
    ASSERT_EQ(exportError, -1) << "trip " << trip;
    view.view.Clear();
    ASSERT_TRUE(view.view.ImportHistory(record, importError, true, false)) << "trip " << trip << ": " << importError;
    if (trip == 1) {
      first = shown();
      ASSERT_EQ(Count(first, "ckdt://{PICTURE}"), 1u) << first;
      ASSERT_EQ(Count(first, "https://example.org/"), 1u);
      ASSERT_EQ(Count(first, "<b>bold</b>"), 1u);
    } else {
      ASSERT_TRUE(shown() == first) << "trip " << trip << ": " << shown().substr(0, 300);
    }
  }
}

}  // namespace
