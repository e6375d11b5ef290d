#include "chat/history_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_view_globals.h"
#include "chat/packed_message.h"
#include "chat/packed_texts.h"
#include "resources/resources.h"
#include "tests/chat/packed_records.h"

namespace {

using records::Bytes;
using records::PictureHtml;

const std::string kSep(chat::kFieldSeparator);
const std::string kPicSep(chat::kPictureSeparator);
const std::string kSoundSep(chat::kSoundSeparator);
const std::string kRecordSep(chat::kRecordSeparator);

std::string Artwork(const char* name) { return std::string(res::Find(name)); }

// The fields of a record, cut by the test itself.
std::vector<std::string> Fields(const rt::Bytes& record) {
  std::string text = records::Text(record);
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kSep, from)) != std::string::npos; from = at + kSep.size())
    fields.push_back(text.substr(from, at - from));
  fields.push_back(text.substr(from));
  return fields;
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { chat::InitChatViewGlobals(); }
  void TearDown() override { chat::FreeChatViewGlobals(); }

  void ShowFragment(rt::Text html) {
    int error = 99;
    ASSERT_TRUE(source.view.ShowMessage(nullptr, &html, error));
  }
  void ShowRecord(const std::string& record) {
    rt::Bytes bytes = Bytes(record);
    int error = 99;
    ASSERT_TRUE(source.view.ShowMessage(&bytes, nullptr, error)) << error;
  }
  bool Import(records::FolderView& into, const std::string& data, int& error, bool whole = true,
              bool replace = false) {
    rt::Bytes bytes = Bytes(data);
    return into.view.ImportHistory(bytes, error, whole, replace);
  }
  // A page with two pictures, a voice message and a background, as messages leave it.
  void ShowRichPage() {
    ShowRecord(records::PictureMessage("two " + PictureHtml("{p1}", "C:\\pics\\a.png") + PictureHtml("{p2}", "C:\\pics\\b.png"),
                                 {Artwork("avatar_default.png"), Artwork("chatbot_avatar.png")}));
    ShowRecord(records::VoiceMessage(records::SoundHtml("C:\\voice\\hello.amr"), "C:\\voice\\hello.amr", "#!AMR voice"));
    test::Put(source.Folder() + "bg.png", Artwork("skin_thumb_b.png"));
    ShowFragment(rt::Text("<div style=\"background-image: url(" + source.Folder() + "bg.png);\">背景</div>"));
  }

  test::TempDir dir;
  records::FolderView source{dir, "source"};
  records::FolderView fresh{dir, "fresh"};
};

TEST_F(HistoryTest, ExportForms) {
  ShowFragment(rt::Text("<p>hello</p>"));
  const std::string page = source.Page();
  const std::string script = std::string(chat::kPageTail).substr(0, std::string(chat::kPageTail).find("</body>"));
  struct Case {
    bool whole, files;
    std::string html;
  } cases[] = {
      {false, false, "<p>hello</p>" + script},  // the body and the link script before "</body>"
      {false, true, "<p>hello</p>" + script},
      {true, false, page},
      {true, true, page},  // a page without pictures, sounds or background
  };
  for (const Case& c : cases) {
    rt::Bytes record = source.view.ExportHistory(c.whole, c.files);
    std::vector<std::string> fields = Fields(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], "%lsjl%");
    EXPECT_EQ(fields[1], c.html);
    EXPECT_EQ(fields[2], "0");
    EXPECT_EQ(fields[3], "");
    EXPECT_EQ(fields[4], "0");
    EXPECT_EQ(fields[5], "");
    EXPECT_EQ(fields[6], "");
    std::string text = records::Text(record);
    EXPECT_EQ(fields[7], records::Md5(text.substr(0, text.size() - 32 - kSep.size())));
  }
}

TEST_F(HistoryTest, ExportPacksTheFilesThePageShows) {
  ShowRichPage();
  rt::Bytes record = source.view.ExportHistory(true, true);
  std::vector<std::string> fields = Fields(record);
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[2], "2");
  EXPECT_EQ(fields[3], Artwork("avatar_default.png") + kPicSep + Artwork("chatbot_avatar.png") + kPicSep);
  EXPECT_EQ(fields[4], "1");
  EXPECT_EQ(fields[5], "#!AMR voice" + kSoundSep);
  EXPECT_EQ(fields[6], Artwork("skin_thumb_b.png"));
}

TEST_F(HistoryTest, ExportPacksOnlyRegularFilesInsideTheFolder) {
  test::Put(source.Folder() + "inside.png", "INSIDE");
  test::Put(dir.File("private.key"), "SECRET");
  symlink(dir.File("private.key").c_str(), (source.Folder() + "link.png").c_str());
  mkdir((source.Folder() + "folder").c_str(), 0700);
  const std::string paths[] = {
      source.Folder() + "inside.png",
      dir.File("private.key"),
      source.Folder() + "../private.key",
      source.Folder() + "link.png",  // a link leading out
      source.Folder() + "folder",
      "C:/Users/x/private.key",
      "/proc/self/environ",
  };
  rt::Text html;
  for (const std::string& path : paths) html += PictureHtml("id", path) + records::SoundHtml(path);
  html += "<div style=\"background-image: url(" + dir.File("private.key") + ");\"></div>";
  ShowFragment(html);
  std::vector<std::string> fields = Fields(source.view.ExportHistory(true, true));
  ASSERT_EQ(fields.size(), 8u);
  // Each path still counts, with an empty piece.
  EXPECT_EQ(fields[2], "7");
  EXPECT_EQ(fields[3], "INSIDE" + kPicSep + kPicSep + kPicSep + kPicSep + kPicSep + kPicSep + kPicSep);
  EXPECT_EQ(fields[4], "7");
  EXPECT_EQ(fields[5], "INSIDE" + kSoundSep + kSoundSep + kSoundSep + kSoundSep + kSoundSep + kSoundSep + kSoundSep);
  EXPECT_EQ(fields[6], "");
  EXPECT_EQ(std::string(records::Text(source.view.ExportHistory(true, true))).find("SECRET"), std::string::npos);
}

TEST_F(HistoryTest, ExportStopsPackingFilesAtItsBound) {
  const std::size_t kFile = 2u << 20;
  test::Put(source.Folder() + "big.png", std::string(kFile, 'b'));
  rt::Text html;
  const std::size_t refs = chat::kMaxExportedFiles / kFile + 2;
  for (std::size_t i = 0; i < refs; ++i) html += PictureHtml("id", source.Folder() + "big.png");
  ShowFragment(html);
  std::vector<std::string> fields = Fields(source.view.ExportHistory(true, true));
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[2], std::to_string(refs));
  EXPECT_EQ(fields[3].size(), chat::kMaxExportedFiles + refs * kPicSep.size());
}

TEST_F(HistoryTest, RoundTripBringsTheFilesBackUnderNewNames) {
  ShowRichPage();
  rt::Bytes exported = source.view.ExportHistory(true, true);
  int error = 99;
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, true));
  EXPECT_EQ(error, -1);
  const std::string body = fresh.Body();
  std::set<std::string> added = fresh.Added();
  ASSERT_EQ(added.size(), 4u);
  std::map<std::string, std::string> wanted = {
      {Artwork("avatar_default.png"), ""}, {Artwork("chatbot_avatar.png"), ""},
      {"#!AMR voice", ".amr"}, {Artwork("skin_thumb_b.png"), ".png"}};
  for (const std::string& name : added) {
    const std::string path = fresh.Folder() + name;
    auto it = wanted.find(test::Get(path));
    ASSERT_NE(it, wanted.end()) << name;
    EXPECT_TRUE(name.ends_with(it->second)) << name;
    EXPECT_NE(body.find(path), std::string::npos) << name;  // the page shows it
    wanted.erase(it);
  }
  EXPECT_EQ(body.find(source.Folder()), std::string::npos);  // and nothing of the old folder
  EXPECT_NE(body.find("background-image: url(" + fresh.Folder() + "background.png);"), std::string::npos);
}

TEST_F(HistoryTest, RefusedRecords) {
  const std::string two = PictureHtml("i1", "a") + PictureHtml("i2", "b");
  const std::string good = records::History("<p>ok</p>", {}, {}, "");
  const std::string fields7 = records::Joined({"%lsjl%", "x", "0", "", "0", "", ""}, kSep);
  struct Case {
    const char* name;
    std::string data;
    int code;
    std::size_t appended;  // records appended before the refusal
    std::size_t written;   // files left behind
  } cases[] = {
      {"empty", "", chat::kHistoryEmpty, 0, 0},
      {"two record separators in a row", good + kRecordSep + kRecordSep + good, chat::kHistoryNoField, 1, 0},
      {"a leading record separator", kRecordSep + good, chat::kHistoryNoField, 0, 0},
      {"another tag", records::Signed({"%LSJL%", "x", "0", "", "0", "", ""}), chat::kHistoryBadTag, 0, 0},
      {"a message, not a history", records::PictureMessage("x", {}), chat::kHistoryBadTag, 0, 0},
      {"seventh field missing", records::Signed({"%lsjl%", "x", "0", "", "0", ""}), chat::kHistoryFieldCount, 0, 0},
      {"upper-case digest", fields7 + kSep + "7F5E1A9C0B3D2E4F6A8B0C1D2E3F4A5B", chat::kHistoryDigest, 0, 0},
      {"digest of other bytes", fields7 + kSep + records::Md5(fields7 + " "), chat::kHistoryDigest, 0, 0},
      {"sound count above the sounds",
       records::Signed({"%lsjl%", records::SoundHtml("a.amr"), "0", "", "2", "S" + kSoundSep, ""}),
       chat::kHistorySoundCount, 0, 0},
      {"a sound without its path",
       records::Signed({"%lsjl%", "none", "0", "", "1", "S" + kSoundSep, ""}), chat::kHistorySoundPaths, 0, 0},
      // Pictures go in before the sounds are counted.
      {"pictures, then a sound without its path",
       records::Signed({"%lsjl%", two, "2", "A" + kPicSep + "B" + kPicSep, "1", "S" + kSoundSep, ""}),
       chat::kHistorySoundPaths, 0, 2},
      {"huge picture count", records::Signed({"%lsjl%", two, "2147483647", "A" + kPicSep + "B", "0", "", ""}),
       chat::kHistoryPictureCount, 0, 0},
      {"picture count checked before sounds",
       records::Signed({"%lsjl%", two, "3", "A" + kPicSep + "B", "5", "", ""}), chat::kHistoryPictureCount, 0, 0},
      // A picture that no link wraps exports but does not import.
      {"a picture outside its link",
       records::History("<IMG style=\"width:1px\" border=0 src=\"file:///a\">", {"A"}, {}, ""),
       chat::kHistoryPictureLinks, 0, 0},
      {"too many records", [&] {
         std::string data = good;
         for (std::size_t i = 0; i < chat::kMaxHistoryRecords; ++i) data += kRecordSep + good;
         return data;
       }(), chat::kHistoryTooLarge, 0, 0},
      {"HTML beyond its bound", records::History(std::string((8 << 20) + 1, 'h'), {}, {}, ""), chat::kHistoryTooLarge,
       0, 0},
      {"more replacing than the bound allows", [&] {
         std::string html(8 << 20, ' ');
         std::vector<std::string> pictures;
         for (int i = 0; i < 64; ++i) {
           html += PictureHtml("p" + std::to_string(i), "x" + std::to_string(i));
           pictures.push_back("P");
         }
         return records::History(html, pictures, {}, "");
       }(), chat::kHistoryTooLarge, 0, 0},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "refused");
    int error = 99;
    EXPECT_FALSE(Import(into, c.data, error)) << c.name;
    EXPECT_EQ(error, c.code) << c.name;
    EXPECT_EQ(into.Body(), c.appended ? "<p>ok</p>" : "") << c.name;
    EXPECT_EQ(into.Added().size(), c.written) << c.name;
    std::filesystem::remove_all(dir.File("refused"));
  }
}

TEST_F(HistoryTest, JoinedRecordsAppendInOrderAndOnlyTheFirstClears) {
  const std::string one = records::History("<p>1</p>", {}, {}, ""), two = records::History("<p>2</p>", {}, {}, "");
  struct Case {
    std::string data;
    bool replace;
    std::string body;
  } cases[] = {
      {one + kRecordSep + two, false, "<p>old</p><p>1</p><p>2</p>"},
      {one + kRecordSep + two, true, "<p>1</p><p>2</p>"},
      {one + kRecordSep + two + kRecordSep, true, "<p>1</p><p>2</p>"},  // a final separator adds no record
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "joined");
    rt::Text old = "<p>old</p>";
    int error = 99;
    into.view.ShowMessage(nullptr, &old, error);
    EXPECT_TRUE(Import(into, c.data, error, true, c.replace));
    EXPECT_EQ(error, -1);
    EXPECT_EQ(into.Body(), c.body);
  }
}

TEST_F(HistoryTest, WhatAWholePageImportKeeps) {
  test::Put(source.Folder() + "bg.png", "BG");
  ShowFragment(rt::Text("<p>x</p>"));
  const std::string plain = records::Text(source.view.ExportHistory(true, false));
  ShowFragment(rt::Text("<div style=\"background-image: url(" + source.Folder() + "bg.png);\"></div>"));
  const std::string styled = records::Text(source.view.ExportHistory(true, false));
  struct Case {
    const char* name;
    std::string data;
    bool whole, replace;
    std::string body;
  } cases[] = {
      // A page stands alone as any message does: its head and script are left out.
      {"a page appends whole", plain, true, false, "\n\n\n<p>x</p>"},
      // With a background style only what follows "<body>" and a line break stays:
      // nothing, for a page the view wrote.
      {"a styled page, appended", styled, true, false, ""},
      {"a styled page, not whole", styled, false, true, ""},
      {"a styled page, replacing whole", styled, true, true,
       "\n\n\n<p>x</p><div style=\"background-image: url(" + source.Folder() + "bg.png);\"></div>"},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "whole");
    int error = 99;
    EXPECT_TRUE(Import(into, c.data, error, c.whole, c.replace)) << c.name;
    EXPECT_EQ(into.Body(), c.body) << c.name;
  }
}

TEST_F(HistoryTest, ABackgroundGoesOnlyWhereTheHtmlNamesOne) {
  test::Put(dir.File("own.png"), "OWN");
  chat::ChatViewOptions withPicture;
  withPicture.backgroundPicture = rt::ProgramPath(dir.File("own.png"));
  struct Case {
    const char* name;
    std::string html;
    std::set<std::string> added;
  } cases[] = {
      {"no background path", "<p>plain</p>", {}},
      {"a path with an extension", "<p style=\"background-image: url(C:\\bg\\x.jpg);\"></p>", {"background.jpg"}},
      // The view's own "background" stays.
      {"a path without one", "<p style=\"background-image: url(C:/bg/x);\"></p>", {"background_2"}},
      {"a path that climbs out", "<p style=\"background-image: url(../../../../etc/x.png);\"></p>",
       {"background.png"}},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "bg", withPicture);
    int error = 99;
    EXPECT_TRUE(Import(into, records::History(c.html, {}, {}, "NEW"), error, true, true)) << c.name;
    EXPECT_EQ(into.Added(), c.added) << c.name;
    EXPECT_EQ(test::Get(into.Folder() + "background"), "OWN") << c.name;
    for (const std::string& name : c.added) {
      EXPECT_EQ(test::Get(into.Folder() + name), "NEW") << c.name;
      EXPECT_NE(into.Body().find("url(" + into.Folder() + name + ");"), std::string::npos) << c.name;
    }
    std::filesystem::remove_all(dir.File("bg"));
  }
}

TEST_F(HistoryTest, ImportsOfTheSameSecondNeverReplaceShownFiles) {
  const std::string record = records::History(PictureHtml("{1}", "C:/p/pic.png") + records::SoundHtml("v.amr") + records::SoundHtml("w.amr"),
                                              {"PIC"}, {"S1", "S2"}, "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    records::FolderView into(dir, "twice");
    const std::string stamp = chat::TimestampText();
    int error = 99;
    ASSERT_TRUE(Import(into, record, error));
    ASSERT_TRUE(Import(into, record, error));
    if (chat::TimestampText() != stamp) {
      std::filesystem::remove_all(dir.File("twice"));
      continue;
    }
    // Two sounds of one record differ by their index; the second import by a suffix.
    EXPECT_EQ(into.Added(), (std::set<std::string>{stamp + "1", stamp + "1_2", stamp + "1.amr", stamp + "2.amr",
                                                    stamp + "1_2.amr", stamp + "2_2.amr"}));
    EXPECT_EQ(test::Get(into.Folder() + stamp + "1.amr"), "S1");
    EXPECT_EQ(test::Get(into.Folder() + stamp + "2_2.amr"), "S2");
    return;
  }
  FAIL() << "the clock turned at every attempt";
}

}  // namespace
