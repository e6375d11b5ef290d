// A transcript with two pictures, a voice message and a background, exported
// with its files and imported into a fresh view, in a real web view on the
// test display: the pictures come back under new names and show; a record's
// markup runs no script; a picture outside the folder stays out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_bubble.h"
#include "chat/chat_view_globals.h"
#include "chat/text_routines.h"
#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "resources/resources.h"
#include "tests/chat/packed_records.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_app.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"

namespace {

using records::PictureHtml;

std::string Artwork(const char* name) { return std::string(res::Find(name)); }

class PackedHistoryOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::HaveDisplay()) return;
    test_support::EnsureGuiApplication();
    chat::InitChatViewGlobals();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
    rt::Unit("MainWindow", "选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 5);
  }
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }

  static rt::Unit Browser() { return rt::Unit("MainWindow", "浏览框EX1"); }
  chat::ChatViewOptions Options() {
    chat::ChatViewOptions options;
    options.rightStyle = "14", options.leftStyle = "14";
    options.linkCallback = [this](const rt::Text& href) { calls.push_back(href); };
    return options;
  }
  void ShowOn(records::FolderView& view, const std::string& record) {
    rt::Bytes bytes = records::Bytes(record);
    int error = 99;
    ASSERT_TRUE(view.view.ShowMessage(&bytes, nullptr, error)) << error;
  }
  // Runs `expression` in the page until the bound routine hands back a text
  // that contains `expected`; that text, or the last one seen.
  std::string Probe(const std::string& expression, const std::string& expected) {
    for (int attempt = 0; attempt < 60; ++attempt) {
      std::size_t before = calls.size();
      Browser().Call("RunScript", {chat::ChatViewTextToUtf16(expression)});
      for (int i = 0; i < 20 && calls.size() == before; ++i) rt::WaitProcessing(25);
      if (calls.size() > before && calls.back().find(expected) != std::string::npos) return calls.back();
    }
    return calls.empty() ? "" : calls.back();
  }

  // A reload asked for before the view has left its last page would reload
  // that page, so each new view is written to once its own page shows.
  void WaitForPage(const records::FolderView& view) {
    const std::string address = "lvpage://local" + view.Folder() + "msg";
    ASSERT_EQ(Probe("OpenWithE(location.href)", address), address);
  }

  // The view draws once its page is brought up after the window shows, as the
  // page buttons do; then a screenshot, once the screen has settled.
  static void Shoot(const std::string& name) {
    // The window paints while events run, so they run between looks.
    auto settle = [&] {
      e2e::WaitSettled([&] {
        rt::WaitProcessing(100);
        return e2e::ScreenshotPixels(name).pixels;
      });
    };
    rt::Unit("MainWindow", "选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 1);
    settle();
    rt::Unit("MainWindow", "选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 5);
    settle();
    std::string shot = e2e::Screenshot(name);
    EXPECT_FALSE(test::Get(shot).empty()) << shot;
  }

  test::TempDir dir;
  std::vector<rt::Text> calls;
};

TEST_F(PackedHistoryOnScreen, ImportedPicturesShowUnderTheirNewNames) {
  records::FolderView source(dir, "source", Options(), Browser());
  WaitForPage(source);
  ShowOn(source, records::PictureMessage("两张图片 " + PictureHtml("{p1}", "C:\\pics\\a.png") + " " +
                                             PictureHtml("{p2}", "C:\\pics\\b.png"),
                                         {Artwork("avatar_default.png"), Artwork("chatbot_avatar.png")}));
  ShowOn(source, records::VoiceMessage(records::SoundHtml("C:\\voice\\hello.amr"), "C:\\voice\\hello.amr", "#!AMR"));
  test::Put(source.Folder() + "bg.png", Artwork("skin_thumb_b.png"));
  rt::Text styled = "<div style=\"background-image: url(" + source.Folder() +
                    "bg.png);width:240px;height:90px;background-size:cover\">背景</div>";
  int error = 99;
  ASSERT_TRUE(source.view.ShowMessage(nullptr, &styled, error));
  rt::Bytes exported = source.view.ExportHistory(true, true);

  records::FolderView fresh(dir, "fresh", Options(), Browser());
  WaitForPage(fresh);
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, true)) << error;
  test::Put(dir.File("outside.png"), Artwork("avatar_default.png"));
  rt::Text outside = "<IMG id=outside src=\"file:///" + dir.File("outside.png") + "\">";
  ASSERT_TRUE(fresh.view.ShowMessage(nullptr, &outside, error));

  // Every picture of the imported page is a file of the fresh folder, loaded.
  const std::string seen = Probe(
      "var imgs=[].slice.call(document.images).filter(function(i){return i.id!='outside';});"
      "OpenWithE('done|'+imgs.length+'|'+imgs.every(function(i){return i.complete&&i.naturalWidth>0;})+'|'+"
      "imgs.every(function(i){return i.src.indexOf('" + fresh.Folder() + "')>=0;})+'|'+"
      "document.getElementById('outside').naturalWidth+'|'+"
      "(getComputedStyle(document.querySelector('div[style]')).backgroundImage.indexOf('fresh/background.png')>=0))",
      "done|2|true|true|0|true");
  EXPECT_EQ(seen, "done|2|true|true|0|true");
  EXPECT_EQ(fresh.Added().size(), 4u);  // two pictures, the sound and the background

  Shoot("packed_history_round_trip");
}

// The web view gets pictures from the folder only as the image library
// checks them: in one packed message, an animation whose frames add up past
// the bound of a shown picture and a WebP do not load; an ordinary PNG,
// JPEG and animated GIF do.
TEST_F(PackedHistoryOnScreen, APackedPictureBeyondTheBoundDoesNotLoad) {
  records::FolderView view(dir, "bounded", Options(), Browser());
  WaitForPage(view);
  const auto text = [](const test::ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const std::string webp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 34);
  const std::vector<std::string> pictures = {
      text(test::SolidPicture(200, 150, 0xFF3366CC)), text(test::Jpeg(800, 600, false)),
      text(test::AnimatedGif(120, 90, 20)), text(test::AnimatedGreyPng(2048, {.frames = 40}, 0x80)), webp};
  std::string html = "五张图片 ";
  for (std::size_t i = 0; i < pictures.size(); ++i)
    html += PictureHtml("{b" + std::to_string(i) + "}", "C:\\pics\\" + std::to_string(i) + ".png");
  ShowOn(view, records::PictureMessage(html, pictures));
  EXPECT_EQ(view.Added().size(), pictures.size());
  // Each picture's own width once every one has loaded or failed.
  const std::string seen = Probe(
      "var imgs=[].slice.call(document.querySelectorAll('.record img'));"
      "OpenWithE('widths|'+imgs.every(function(i){return i.complete;})+'|'+"
      "imgs.map(function(i){return i.naturalWidth;}).join('|'))",
      "widths|true|");
  EXPECT_EQ(seen, "widths|true|200|800|120|0|0");
  Shoot("packed_pictures_within_the_bound");
}

// A page of 600 pictures and a megabyte of text leaves the view as one
// record and comes back into a fresh view with every picture shown.
TEST_F(PackedHistoryOnScreen, ALongPageComesBackWithEveryPictureShown) {
  records::FolderView source(dir, "long", Options(), Browser());
  WaitForPage(source);
  std::vector<std::string> pictures;
  std::string html = "六百张图片 ";
  for (int i = 0; i < 600; ++i) {
    pictures.push_back(Artwork(i % 2 ? "avatar_default.png" : "chatbot_avatar.png"));
    html += PictureHtml("{p" + std::to_string(i) + "}", "C:\\pics\\" + std::to_string(i) + ".png");
  }
  rt::Text text;
  while (text.size() < (1u << 20)) text += "<p>一段很长的文字 " + std::to_string(text.size()) + "</p>";
  int error = 99;
  ASSERT_TRUE(source.view.ShowMessage(nullptr, &text, error));
  ShowOn(source, records::PictureMessage(html, pictures));  // last, so that the view ends on them
  rt::Bytes exported = source.view.ExportHistory(true, true, &error);
  ASSERT_EQ(error, -1);

  records::FolderView fresh(dir, "long_fresh", Options(), Browser());
  WaitForPage(fresh);
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, true)) << error;
  EXPECT_EQ(fresh.Added().size(), 600u);
  const std::string seen = Probe(
      "var imgs=[].slice.call(document.images);"
      "OpenWithE('long|'+imgs.length+'|'+imgs.every(function(i){return i.complete&&i.naturalWidth>0;})+'|'+"
      "imgs.every(function(i){return i.src.indexOf('" + fresh.Folder() + "')>=0;})+'|'+"
      "(document.body.textContent.length>500000))",
      "long|600|true|true|true");
  EXPECT_EQ(seen, "long|600|true|true|true");
  Shoot("history_600_pictures_round_trip");
}

// Pages that the export once wrote and the import then refused or emptied:
// a voice message next to a sound element without its height, a linked
// picture next to a text-only picture link, and a page with a background
// imported with the defaults. Each comes back into a fresh view and shows
// its pictures and sounds from the fresh folder.
TEST_F(PackedHistoryOnScreen, PagesOfEachShapeComeBackAndShow) {
  records::FolderView source(dir, "shapes", Options(), Browser());
  WaitForPage(source);
  ShowOn(source, records::VoiceMessage(records::SoundHtml("C:\\voice\\a.wav"), "C:\\voice\\a.wav", "RIFF one"));
  ShowOn(source, records::VoiceMessage("<EMBED width=280 src=C:\\voice\\b.wav loop=false autostart=false>",
                                       "C:\\voice\\b.wav", "RIFF two"));
  ShowOn(source, records::PictureMessage(PictureHtml("{p1}", "C:\\pics\\a.png") +
                                             "<A href=\"ckdt://{t1}/\" target=_blank>文字链接</A>",
                                         {Artwork("avatar_default.png")}));
  test::Put(source.Folder() + "bg.png", Artwork("skin_thumb_b.png"));
  rt::Text styled = "<div style=\"background-image: url(" + source.Folder() +
                    "bg.png);width:240px;height:90px;background-size:cover\">背景</div>";
  int error = 99;
  ASSERT_TRUE(source.view.ShowMessage(nullptr, &styled, error));
  rt::Bytes exported = source.view.ExportHistory(true, true, &error);
  ASSERT_EQ(error, -1);

  records::FolderView fresh(dir, "shapes_fresh", Options(), Browser());
  WaitForPage(fresh);
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error)) << error;  // whole page, appended
  EXPECT_EQ(fresh.Added().size(), 4u);  // two sounds, the picture and the background
  const std::string seen = Probe(
      "var imgs=[].slice.call(document.images),embeds=[].slice.call(document.querySelectorAll('embed'));"
      "OpenWithE('shapes|'+imgs.length+'|'+imgs.every(function(i){return i.complete&&i.naturalWidth>0&&"
      "i.src.indexOf('" + fresh.Folder() + "')>=0;})+'|'+embeds.length+'|'+"
      "embeds.every(function(e){return e.src.indexOf('" + fresh.Folder() + "')>=0;})+'|'+"
      "document.querySelectorAll('a[href^=\"ckdt\"]').length+'|'+"
      "(getComputedStyle(document.querySelector('div[style]')).backgroundImage.indexOf('shapes_fresh/background.png')>=0))",
      "shapes|1|true|2|true|2|true");
  EXPECT_EQ(seen, "shapes|1|true|2|true|2|true");
  Shoot("history_shapes_round_trip");
}

TEST_F(PackedHistoryOnScreen, ARecordsMarkupRunsNoScript) {
  records::FolderView view(dir, "scripted", Options(), Browser());
  WaitForPage(view);
  ShowOn(view, records::PictureMessage(
                   "<b id=shown>记录</b><script>window.pwned=1</script><img src=x onerror=\"window.pwned2=1\">"
                   "<svg onload=\"window.pwned3=1\"></svg>" + PictureHtml("{1}\"><script>window.pwned4=1</script>", "C:/pics/x.png"),
                   {Artwork("avatar_default.png")}));
  const std::string seen = Probe(
      "OpenWithE('ran|'+document.getElementById('shown').textContent+'|'+window.pwned+window.pwned2+window.pwned3"
      "+window.pwned4)",
      "ran|记录");
  EXPECT_EQ(seen, "ran|记录|undefinedundefinedundefinedundefined");
  for (auto& c : calls) printf("CALL %s\n", c.c_str());
}

// An ordinary transcript keeps its look in the box of the record it comes
// back in: bubbles and heads where they were, nothing of them cut off.
TEST_F(PackedHistoryOnScreen, AnImportedTranscriptShowsAsItsSourceDid) {
  // Each bubble's and head's place relative to the first, and whether a head's
  // middle shows its own picture; the page's end is at the top of the view.
  const std::string layout =
      "scrollTo(0,0);var first=document.querySelector('.msg').getBoundingClientRect().top,out=[];"
      "[].forEach.call(document.querySelectorAll('.bubble_left,.bubble_right,.head_left,.head_right'),function(e){"
      "var r=e.getBoundingClientRect(),h=document.elementFromPoint(r.left+r.width/2,r.top+r.height/2);"
      "out.push([e.className,Math.round(r.left),Math.round(r.top-first),Math.round(r.width),Math.round(r.height),"
      "!!h&&e.contains(h)].join(' '));});OpenWithE('layout|'+out.join(';'))";
  records::FolderView source(dir, "ordinary", Options(), Browser());
  WaitForPage(source);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    rt::Text question = chat::BuildChatBubble("0", 2, "9：" + n, "pic_tl.png", "", "问题 " + n, -1);
    rt::Text answer = chat::BuildChatBubble("1", 1, "", "pic_tl.png", "", "回答<br>第二行 " + n, -1);
    source.view.AppendHtml(question);
    source.view.AppendHtml(answer);
  }
  test::Put(source.Folder() + "pic_tl.png", Artwork("chatbot_avatar.png"));
  const std::string before = Probe(layout, "layout|bubble");
  ASSERT_NE(before.find("head_left"), std::string::npos) << before;
  rt::Bytes exported = source.view.ExportHistory();

  records::FolderView fresh(dir, "ordinary_fresh", Options(), Browser());
  WaitForPage(fresh);
  test::Put(fresh.Folder() + "pic_tl.png", Artwork("chatbot_avatar.png"));
  int error = 99;
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, false, true)) << error;
  EXPECT_EQ(Probe(layout, before), before);
  Shoot("history_ordinary_round_trip");
}

// Records stand in no bubble: markup that, in the page as it came, would
// cover, push away or pull up everything after it, or name elements for the
// document's own properties. Each goes in through ShowMessage and through an
// import; the messages after it still show in view, uncovered.
TEST_F(PackedHistoryOnScreen, AHostileRecordCoversAndMovesNothingAfterIt) {
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "<p>line " + std::to_string(i) + "</p>";
  const struct {
    const char* name;
    std::string html;
  } hostile[] = {
      {"fixed",
       "<div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:#f0f;z-index:9999\">cover</div>"},
      {"absolute",
       "<div style=\"position:absolute;left:0;top:0;width:100000px;height:100000px;background:#f0f\">huge</div>"},
      {"margin", "<p style=\"margin-bottom:-100000px;background:#f0f\">pull</p>"},
      {"named", tall + "<embed name=body><embed name=documentElement><embed name=scrollingElement><embed name=images>"
                   "<embed name=getElementsByTagName>"},
  };
  // The newest bubble's text when it lies in view and nothing covers its middle.
  const std::string newest =
      "var b=document.querySelectorAll('.bubble_left'),l=b[b.length-1],r=l&&l.getBoundingClientRect(),"
      "h=l&&document.elementFromPoint(r.left+r.width/2,(Math.max(r.top,0)+r.bottom)/2);"
      "OpenWithE('newest|'+(l&&r.bottom>0&&r.bottom<=innerHeight&&h&&l.contains(h)?l.textContent:'hidden'))";
  // Whether the page has loaded and shows its end, asked as the view's own scripts ask.
  const std::string atEnd =
      "var e=Object.getOwnPropertyDescriptor(Document.prototype,'scrollingElement').get.call(document);"
      "OpenWithE('end|'+(document.readyState=='complete'&&e.scrollTop+e.clientHeight>=e.scrollHeight-1))";
  for (const bool imported : {false, true}) {
    for (const auto& record : hostile) {
      const std::string name = std::string(imported ? "imported_" : "shown_") + record.name;
      records::FolderView view(dir, name, Options(), Browser());
      WaitForPage(view);
      int error = 99;
      if (imported) {
        rt::Bytes history = records::Bytes(records::History(record.html, {}, {}, ""));
        ASSERT_TRUE(view.view.ImportHistory(history, error, true, false)) << name << error;
        // The page loaded again with the record ends in view.
        EXPECT_EQ(Probe(atEnd, "end|true"), "end|true") << name;
      } else {
        ShowOn(view, records::PictureMessage(record.html, {}));
      }
      for (int i = 1; i <= 6; ++i) {
        rt::Text bubble = chat::BuildChatBubble("1", 1, "", "pic_tl.png", "", "later " + std::to_string(i), -1);
        view.view.AppendHtml(bubble);
      }
      EXPECT_EQ(Probe(newest, "newest|later 6"), "newest|later 6") << name;
      Shoot("hostile_record_" + name);
    }
  }
}

}  // namespace
