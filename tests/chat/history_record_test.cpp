#include "chat/history_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "chat/chat_view_globals.h"
#include "chat/packed_message.h"
#include "chat/packed_texts.h"
#include "resources/resources.h"
#include "tests/chat/packed_records.h"

namespace {

using records::Boxed;
using records::Bytes;
using records::PictureHtml;

const std::string kSep(chat::kFieldSeparator);
const std::string kPicSep(chat::kPictureSeparator);
const std::string kSoundSep(chat::kSoundSeparator);
const std::string kRecordSep(chat::kRecordSeparator);

std::string Artwork(const char* name) { return std::string(res::Find(name)); }

std::string ReplaceAll(std::string text, const std::string& find, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(find, at)) != std::string::npos; at += with.size())
    text.replace(at, find.size(), with);
  return text;
}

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
      {false, false, Boxed("<p>hello</p>") + script},  // the body and the link script before "</body>"
      {false, true, Boxed("<p>hello</p>") + script},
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

// A picture or sound is packed only from a readable, non-empty regular file
// inside the folder; the export gives its code and no record for any other,
// rather than an empty piece that imports as an empty file.
TEST_F(HistoryTest, ExportPacksOnlyReadableFilesInsideTheFolder) {
  test::Put(source.Folder() + "inside.png", "INSIDE");
  test::Put(source.Folder() + "empty.png", "");
  test::Put(dir.File("private.key"), "SECRET");
  symlink(dir.File("private.key").c_str(), (source.Folder() + "link.png").c_str());
  mkdir((source.Folder() + "folder").c_str(), 0700);
  struct Case {
    std::string path;
    bool packed;
  } cases[] = {
      {source.Folder() + "inside.png", true},
      {source.Folder() + "missing.png", false},
      {source.Folder() + "empty.png", false},
      {dir.File("private.key"), false},
      {source.Folder() + "../private.key", false},
      {source.Folder() + "link.png", false},  // a link leading out
      {source.Folder() + "folder", false},
      {"C:/Users/x/private.key", false},
      {"/proc/self/environ", false},
  };
  for (const Case& c : cases) {
    for (bool sound : {false, true}) {
      source.view.Clear();
      ShowFragment(sound ? records::SoundHtml(c.path) : PictureHtml("id", c.path));
      int error = 99;
      const rt::Bytes record = source.view.ExportHistory(true, true, &error);
      EXPECT_EQ(error, c.packed ? -1 : chat::kHistoryMissingFile) << c.path << sound;
      EXPECT_EQ(record.empty(), !c.packed) << c.path << sound;
      EXPECT_EQ(records::Text(record).find("SECRET"), std::string::npos) << c.path;
      if (!c.packed) continue;
      std::vector<std::string> fields = Fields(record);
      ASSERT_EQ(fields.size(), 8u);
      EXPECT_EQ(fields[sound ? 5 : 3], "INSIDE" + (sound ? kSoundSep : kPicSep));
    }
  }
  // A background that cannot be packed leaves field 7 empty, as the import
  // then leaves the style alone.
  source.view.Clear();
  ShowFragment("<div style=\"background-image: url(" + dir.File("private.key") + ");\"></div>");
  std::vector<std::string> fields = Fields(source.view.ExportHistory(true, true));
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[6], "");
}

// Past a bound an export gives its code and no record, rather than one that
// drops pictures or that an import would refuse.
TEST_F(HistoryTest, ExportPastABoundGivesItsCodeAndNothing) {
  // Files that take no room on disk, larger together than a record packs.
  const std::size_t kFile = chat::kMaxRecordFileBytes / 2 + 1;
  rt::Text pictures;
  for (int i = 0; i < 2; ++i) {
    const std::string path = source.Folder() + "big" + std::to_string(i) + ".png";
    test::Put(path, "");
    std::filesystem::resize_file(path, kFile);
    pictures += PictureHtml(std::to_string(i), path);
  }
  rt::Text many;
  test::Put(source.Folder() + "p.png", "P");
  for (std::size_t i = 0; i <= chat::kMaxRecordFiles; ++i) many += PictureHtml(std::to_string(i), source.Folder() + "p.png");
  struct Case {
    const char* name;
    rt::Text html;
  } cases[] = {
      {"pictures past the packed-file bound", pictures},
      {"more pictures than a record holds", many},
      {"HTML past its bound", rt::Text(chat::kMaxRecordHtml, 'h')},
  };
  for (const Case& c : cases) {
    source.view.Clear();
    ShowFragment(c.html);
    for (bool files : {true, false}) {
      int error = 99;
      const rt::Bytes record = source.view.ExportHistory(true, files, &error);
      // Only the files make a record too large for the first two.
      const bool refused = files || c.html.size() >= chat::kMaxRecordHtml;
      EXPECT_EQ(record.empty(), refused) << c.name << files;
      EXPECT_EQ(error, refused ? chat::kHistoryTooLarge : -1) << c.name << files;
    }
  }
}

// A page that cannot be read gives no record while the transcript shows
// one: the export fails with its code rather than succeed empty.
TEST_F(HistoryTest, AnUnreadablePageGivesItsCodeAndNoRecord) {
  const std::string msg = source.Folder() + "msg";
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a folder in its place", [&] { std::filesystem::create_directory(msg); }},
      {"no page", [] {}},
      {"an empty page", [&] { test::Put(msg, ""); }},
      {"a page of mode 000", [&] {
         test::Put(msg, source.Page());
         chmod(msg.c_str(), 0);
       }},
  };
  for (const Case& c : cases) {
    // Root reads any mode; the folder reads as unreadable for everyone.
    if (geteuid() == 0 && std::string(c.name) == "a page of mode 000") {
      std::cout << "[ NOTE     ] " << c.name << ": root reads it, so only other users test it\n";
      continue;
    }
    ShowFragment(rt::Text("<p>shown</p>"));
    std::filesystem::remove_all(msg);
    c.make();
    for (bool whole : {false, true}) {
      for (bool files : {false, true}) {
        int error = 99;
        EXPECT_TRUE(source.view.ExportHistory(whole, files, &error).empty()) << c.name << whole << files;
        EXPECT_EQ(error, chat::kHistoryMissingFile) << c.name << whole << files;
      }
    }
    std::filesystem::remove_all(msg);
  }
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
      // Every check comes before the first file is written.
      {"pictures, then a sound without its path",
       records::Signed({"%lsjl%", two, "2", "A" + kPicSep + "B" + kPicSep, "1", "S" + kSoundSep, ""}),
       chat::kHistorySoundPaths, 0, 0},
      {"huge picture count", records::Signed({"%lsjl%", two, "2147483647", "A" + kPicSep + "B", "0", "", ""}),
       chat::kHistoryPictureCount, 0, 0},
      {"picture count checked before sounds",
       records::Signed({"%lsjl%", two, "3", "A" + kPicSep + "B", "5", "", ""}), chat::kHistoryPictureCount, 0, 0},
      // A picture that no link wraps exports but does not import.
      {"a picture outside its link",
       records::History("<IMG style=\"width:1px\" border=0 src=\"file:///a\">", {"A"}, {}, ""),
       chat::kHistoryPictureLinks, 0, 0},
      {"HTML beyond its bound", records::History(std::string(chat::kMaxRecordHtml + 1, 'h'), {}, {}, ""),
       chat::kHistoryTooLarge, 0, 0},
      {"paths longer than the bound on what is looked for", [&] {
         const std::string half(chat::kMaxReferenceBytes / 2, 'x');
         return records::History(PictureHtml("1", half + "1") + PictureHtml("2", half + "2"), {"A", "B"}, {}, "");
       }(), chat::kHistoryTooLarge, 0, 0},
      {"a good record, then one past a bound",
       good + kRecordSep + records::History(std::string(chat::kMaxRecordHtml + 1, 'h'), {}, {}, ""),
       chat::kHistoryTooLarge, 1, 0},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "refused");
    int error = 99;
    EXPECT_FALSE(Import(into, c.data, error)) << c.name;
    EXPECT_EQ(error, c.code) << c.name;
    EXPECT_EQ(into.Body(), c.appended ? Boxed("<p>ok</p>") : "") << c.name;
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
      {one + kRecordSep + two, false, Boxed("<p>old</p>") + Boxed("<p>1</p>") + Boxed("<p>2</p>")},
      {one + kRecordSep + two, true, Boxed("<p>1</p>") + Boxed("<p>2</p>")},
      // A final separator adds no record.
      {one + kRecordSep + two + kRecordSep, true, Boxed("<p>1</p>") + Boxed("<p>2</p>")},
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
  const std::string styledDiv = "<div style=\"background-image: url(" + source.Folder() + "bg.png);\"></div>";
  ShowFragment(styledDiv);
  const std::string styled = records::Text(source.view.ExportHistory(true, false));
  const std::string styledBody = records::Text(source.view.ExportHistory(false, false));
  // A page as another writer may lay it out: a line break after its body tag.
  const std::string broken = records::History(
      "<html><head><title>t</title></head><BODY>\r\n<p>y</p>" + styledDiv + "</BODY></html>", {}, {}, "");
  struct Case {
    const char* name;
    std::string data;
    bool whole, replace;
    std::string body;
  } cases[] = {
      // A page stands alone as any message does: its head, script and the
      // line breaks around them are left out, and the boxes its records
      // stand in are not boxed again.
      {"a page appends whole", plain, true, false, Boxed("<p>x</p>")},
      // With a background style only the page's body stays, as the page wrote it.
      {"a styled page, appended", styled, true, false, Boxed("<p>x</p>") + Boxed(styledDiv)},
      {"a styled page, not whole", styled, false, true, Boxed("<p>x</p>") + Boxed(styledDiv)},
      {"a styled page, replacing whole", styled, true, true, Boxed("<p>x</p>") + Boxed(styledDiv)},
      {"the body of a styled page", styledBody, true, false, Boxed("<p>x</p>") + Boxed(styledDiv)},
      {"a body after a line break", broken, true, false, Boxed("<p>y</p>" + styledDiv)},
      // A message may hold the end tag's text; the page's own is its last.
      {"a styled page whose message names the body's end", [&] {
         records::FolderView named(dir, "named");
         int error = 99;
         rt::Text html = "<p title=\"</body>\">t</p>" + styledDiv;
         named.view.ShowMessage(nullptr, &html, error);
         return records::Text(named.view.ExportHistory(true, false));
       }(), true, false, Boxed("<p title=\"</body>\">t</p>" + styledDiv)},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "whole");
    int error = 99;
    EXPECT_TRUE(Import(into, c.data, error, c.whole, c.replace)) << c.name;
    EXPECT_EQ(error, -1) << c.name;
    EXPECT_EQ(into.Body(), c.body) << c.name;
    std::filesystem::remove_all(dir.File("whole"));
  }
  // A record whose messages lie outside its empty body adds nothing: that is
  // no success.
  records::FolderView into(dir, "whole");
  int error = 99;
  EXPECT_FALSE(Import(into, records::History("<p>lost</p>" + styledDiv + "<body></body>", {}, {}, ""), error));
  EXPECT_EQ(error, chat::kHistoryNothingAdded);
  EXPECT_EQ(into.Body(), "");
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

// `html` with each file reference (a "file:///" source or a picture link id)
// in place of the file's name read as the digest of the file's bytes: equal
// for two pages that show byte-identical files under any names.
std::string Canonical(const std::string& html, std::size_t& references) {
  // Where a reference begins, and the character that ends it.
  const std::pair<std::string, char> kinds[] = {{"file:///", '"'}, {"ckdt://{", '}'}, {"width=280 src=", ' '}};
  std::string out;
  std::size_t copied = 0;
  references = 0;
  for (std::size_t at = 0;;) {
    std::size_t start = std::string::npos;
    char stop = 0;
    for (const auto& [marker, end] : kinds)
      if (std::size_t found = html.find(marker, at); found != std::string::npos && (start == std::string::npos || found < start))
        start = found + marker.size(), stop = end;
    if (start == std::string::npos) break;
    std::size_t end = html.find(stop, start);
    if (end == std::string::npos) break;
    out += html.substr(copied, start - copied) + "#" + records::Md5(test::Get(html.substr(start, end - start)));
    copied = at = end;
    ++references;
  }
  return out + html.substr(copied);
}

// What the source page exports, the fresh view imports (replacing its
// transcript with the whole page): the page's HTML with the same files.
void ExpectRoundTrip(records::FolderView& source, records::FolderView& fresh, std::size_t files) {
  int error = 99;
  rt::Bytes exported = source.view.ExportHistory(true, true, &error);
  ASSERT_EQ(error, -1);
  ASSERT_FALSE(exported.empty());
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, true)) << error;
  EXPECT_EQ(error, -1);
  EXPECT_EQ(fresh.Added().size(), files);
  // The page stands alone as any message does: its head and script are left
  // out, and the body it showed comes back as it was, its records' boxes not
  // boxed again.
  std::size_t sourceReferences = 0, freshReferences = 0;
  const std::string want = Canonical(source.Body(), sourceReferences);
  const std::string got = Canonical(fresh.Body(), freshReferences);
  std::size_t differ = 0;
  while (differ < got.size() && differ < want.size() && got[differ] == want[differ]) ++differ;
  EXPECT_TRUE(got == want) << got.substr(differ > 200 ? differ - 200 : 0, 400) << "\n"
                           << want.substr(differ > 200 ? differ - 200 : 0, 400);
  EXPECT_EQ(freshReferences, sourceReferences);
  EXPECT_EQ(fresh.Body().find(source.Folder()), std::string::npos);
}

// Pages of the shapes the view shows come back from their export, with the
// same body and byte-identical files, or the export gives its code and no
// record.
TEST_F(HistoryTest, EachPageShapeComesBackOrIsRefusedAtExport) {
  const std::string picture = Artwork("avatar_default.png");
  struct Step {
    bool packed;  // a packed record, else a fragment
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int code;
    std::size_t files;
  } cases[] = {
      {"a voice message next to a sound without its height",
       {{true, records::VoiceMessage(records::SoundHtml("C:\\v\\a.amr"), "C:\\v\\a.amr", "AMR one")},
        {true, records::VoiceMessage("<EMBED width=280 src=C:\\v\\b.amr loop=false autostart=false>", "C:\\v\\b.amr",
                                     "AMR two")}},
       -1, 2},
      {"a linked picture and a text-only picture link in one message",
       {{true, records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png") +
                                           "<A href=\"ckdt://{t1}/\" target=_blank>链接</A>",
                                       {picture})}},
       -1, 1},
      {"a text-only picture link before a linked picture",
       {{false, "<A href=\"ckdt://{t1}/\" target=_blank>链接</A>"},
        {true, records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png"), {picture})}},
       -1, 1},
      {"a link holding two pictures",
       {{false, "<A href=\"ckdt://{two}/\" target=_blank><IMG style=\"width:9px\" border=0 src=\"file:///%folder%"
                "success.png\"><IMG style=\"width:9px\" border=0 src=\"file:///%folder%info.png\"></A>"}},
       chat::kHistoryPictureLinks, 0},
      // Each link without its end tag ends where the next begins.
      {"a thousand links without end tags", {{true, [] {
         std::string html;
         std::vector<std::string> pictures;
         for (int i = 0; i < 1000; ++i) {
           html += "<A href=\"ckdt://{picture-" + std::to_string(i) + "-id}/\" target=_blank><IMG style=\"width:9px\" "
                   "border=0 src=\"file:///C:/p/" + std::to_string(i) + ".png\">";
           pictures.push_back("picture " + std::to_string(i));
         }
         return records::PictureMessage(html, pictures);
       }()}}, -1, 1000},
      {"a picture outside a link",
       {{true, records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png"), {picture})},
        {false, "<IMG style=\"width:9px\" border=0 src=\"file:///%folder%success.png\">"}},
       chat::kHistoryPictureLinks, 0},
      // Markers that text only mentions name no file: markup does.
      {"text that mentions a picture's path",
       {{false, "<p>px\" border=0 src=\"file:///C:/notes/a.png\" is how a picture is named</p>"},
        {true, records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png"), {picture})}},
       -1, 1},
      {"text that mentions a sound",
       {{true, records::VoiceMessage(records::SoundHtml("C:\\v\\a.amr"), "C:\\v\\a.amr", "AMR one")},
        {false, "<p>a sound reads width=280 src=C:/notes/a.amr loop=false</p>"}},
       -1, 1},
      {"a text box that mentions both",
       {{false, "<textarea>px\" border=0 src=\"file:///C:/notes/t.png\" width=280 src=C:/notes/t.amr loop=</textarea>"},
        {true, records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png"), {picture})}},
       -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records::FolderView from(dir, "shape"), into(dir, "shape_fresh");
    for (const Step& step : c.steps) {
      int error = 99;
      rt::Text text = ReplaceAll(step.text, "%folder%", from.Folder());
      rt::Bytes bytes = Bytes(text);
      ASSERT_TRUE(step.packed ? from.view.ShowMessage(&bytes, nullptr, error) : from.view.ShowMessage(nullptr, &text, error))
          << error;
    }
    if (c.code == -1) {
      ExpectRoundTrip(from, into, c.files);
    } else {
      int error = 99;
      EXPECT_TRUE(from.view.ExportHistory(true, true, &error).empty());
      EXPECT_EQ(error, c.code);
    }
    std::filesystem::remove_all(dir.File("shape"));
    std::filesystem::remove_all(dir.File("shape_fresh"));
  }
}

// Only a style names the background: text that mentions one before it does not.
TEST_F(HistoryTest, OnlyAStyleNamesTheBackground) {
  test::Put(source.Folder() + "bg.png", Artwork("skin_thumb_b.png"));
  ShowFragment(rt::Text("<p>a background reads background-image: url(" + source.Folder() + "success.png);</p>"));
  ShowFragment(rt::Text("<div style=\"background-image: url(" + source.Folder() + "bg.png);\">背景</div>"));
  int error = 99;
  rt::Bytes exported = source.view.ExportHistory(true, true, &error);
  EXPECT_EQ(error, -1);
  const std::vector<std::string> fields = Fields(exported);
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_TRUE(fields[6] == Artwork("skin_thumb_b.png"));
  ASSERT_TRUE(fresh.view.ImportHistory(exported, error, true, true)) << error;
  EXPECT_EQ(fresh.Added(), (std::set<std::string>{"background.png"}));
  EXPECT_NE(fresh.Body().find("url(" + fresh.Folder() + "background.png);"), std::string::npos);
}

// However many backgrounds the folder holds, an imported one gets a name of
// its own and the page names it.
TEST_F(HistoryTest, BackgroundNamesNeverRunOut) {
  records::FolderView into(dir, "many");
  test::Put(into.Folder() + "background", "OLD");
  for (int n = 2; n <= 1000; ++n) test::Put(into.Folder() + "background_" + std::to_string(n), "OLD");
  const std::string record = records::History("<p style=\"background-image: url(C:/bg/x);\">x</p>", {}, {}, "NEW");
  for (const char* name : {"background_1001", "background_1002"}) {
    int error = 99;
    EXPECT_TRUE(Import(into, record, error)) << name;
    EXPECT_EQ(error, -1) << name;
    EXPECT_EQ(test::Get(into.Folder() + name), "NEW") << name;
    EXPECT_NE(into.Body().find("url(" + into.Folder() + name + ");"), std::string::npos) << name;
  }
}

// A picture whose file went missing is refused at export; a record that
// carries one without bytes (as earlier exports wrote it) writes no empty
// file for it, and the page keeps naming what it named.
TEST_F(HistoryTest, AMissingPictureNeverBecomesAnEmptyFile) {
  ShowRecord(records::PictureMessage(PictureHtml("{p1}", "C:\\p\\a.png"), {Artwork("avatar_default.png")}));
  for (const std::string& name : source.Added()) std::filesystem::remove(source.Folder() + name);
  int error = 99;
  EXPECT_TRUE(source.view.ExportHistory(true, true, &error).empty());
  EXPECT_EQ(error, chat::kHistoryMissingFile);

  const std::string record = records::History(
      PictureHtml("{p1}", "/gone/a.png") + PictureHtml("{p2}", "C:/p/b.png") + records::SoundHtml("/gone/v.amr"),
      {"", "B"}, {""}, "");
  ASSERT_TRUE(Import(fresh, record, error)) << error;
  const std::set<std::string> added = fresh.Added();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(test::Get(fresh.Folder() + *added.begin()), "B");
  EXPECT_NE(fresh.Body().find("file:////gone/a.png"), std::string::npos);
  EXPECT_NE(fresh.Body().find("src=/gone/v.amr"), std::string::npos);
}

TEST_F(HistoryTest, ALongPageComesBackWithEveryPicture) {
  std::vector<std::string> pictures;
  std::string html = "六百张图片 ";
  for (int i = 0; i < 600; ++i) {
    pictures.push_back(std::string("\x89PNG\0", 6) + std::to_string(i) + std::string(static_cast<std::size_t>(i), '\xff'));
    html += PictureHtml("{p" + std::to_string(i) + "}", "C:\\pics\\" + std::to_string(i) + ".png");
  }
  ShowRecord(records::PictureMessage(html, pictures));
  rt::Text text;
  while (text.size() < (1u << 20)) text += "<p>一段很长的文字 with words " + std::to_string(text.size()) + "</p>";
  ShowFragment(text);
  ExpectRoundTrip(source, fresh, 600);
}

TEST_F(HistoryTest, ANineMegabyteTextComesBack) {
  rt::Text text;
  while (text.size() < (9u << 20)) text += "<p>很长的一段话, line " + std::to_string(text.size()) + "</p>";
  ShowFragment(text);
  ExpectRoundTrip(source, fresh, 0);
}

// A history is as long as its bytes allow: far more than a thousand records
// go in, in order; one refused at the end keeps all before it.
TEST_F(HistoryTest, ALongHistoryGoesInRecordByRecord) {
  std::string data, body;
  for (int i = 0; i < 1500; ++i) {
    const std::string html = "<p>" + std::to_string(i) + "</p>";
    const bool picture = i % 100 == 0;
    data += records::History(html + (picture ? PictureHtml("{1}", "C:/p/1.png") : ""),
                             picture ? std::vector<std::string>{"P" + std::to_string(i)} : std::vector<std::string>{}, {}, "") +
            kRecordSep;
    body += Boxed(html);
  }
  // The body without its pictures' links.
  auto text = [](std::string shown) {
    for (std::size_t at; (at = shown.find("<A href=\"ckdt://{")) != std::string::npos;)
      shown.erase(at, shown.find("</A>", at) + 4 - at);
    return shown;
  };
  int error = 99;
  EXPECT_TRUE(Import(fresh, data, error, true, true)) << error;
  EXPECT_TRUE(text(fresh.Body()) == body);
  EXPECT_EQ(fresh.Added().size(), 15u);

  records::FolderView again(dir, "again");
  EXPECT_FALSE(Import(again, data + records::History("x", {"P"}, {}, ""), error, true, true));
  EXPECT_EQ(error, chat::kHistoryPictureLinks);
  EXPECT_TRUE(text(again.Body()) == body);
  EXPECT_EQ(again.Added().size(), 15u);
}

// A file that cannot be written (past the process's file size limit, which
// holds for root too) fails its record with its code: the record's files
// written before are removed, the page stays as it was, and the records
// before it stay. When the pictures fit but the page does not, the whole
// import goes: no picture stays and the transcript is as it was.
TEST_F(HistoryTest, AFileThatCannotBeWrittenLeavesNothingOfItsRecord) {
  const std::string big(100u << 10, 'B');
  const std::string good = records::History("<p>ok</p>", {}, {}, "");
  const std::string text = "<p>" + big + "</p>";
  struct Case {
    const char* name;
    std::string record;
    bool replace;
    std::string kept;  // the body after a good record and this one
  } cases[] = {
      {"the second picture", records::History(PictureHtml("1", "a") + PictureHtml("2", "b"), {"small", big}, {}, ""),
       false, Boxed("<p>old</p>") + Boxed("<p>ok</p>")},
      {"the sound after a picture",
       records::History(PictureHtml("1", "a") + records::SoundHtml("v.amr"), {"small"}, {big}, ""), false,
       Boxed("<p>old</p>") + Boxed("<p>ok</p>")},
      {"the background",
       // (a page with a background keeps only its body when appended)
       records::History("<body>\r\n" + PictureHtml("1", "a") + "<p style=\"background-image: url(x.png);\"></p></body>",
                        {"small"}, {}, big),
       false, Boxed("<p>old</p>") + Boxed("<p>ok</p>")},
      {"the page after its picture", records::History(PictureHtml("{1}", "C:/p/a.png") + text, {"small"}, {}, ""), false,
       Boxed("<p>old</p>")},
      {"the page replacing the transcript", records::History(PictureHtml("{1}", "C:/p/a.png") + text, {"small"}, {}, ""),
       true, Boxed("<p>old</p>")},
  };
  for (const Case& c : cases) {
    records::FolderView into(dir, "full");
    rt::Text old = "<p>old</p>";
    int error = 99;
    ASSERT_TRUE(into.view.ShowMessage(nullptr, &old, error));
    const std::string page = into.Page();
    {
      records::FileSizeLimit limit(64u << 10);
      EXPECT_FALSE(Import(into, c.record, error, true, c.replace)) << c.name;
    }
    EXPECT_EQ(error, chat::kHistoryWriteFailed) << c.name;
    EXPECT_TRUE(into.Added().empty()) << c.name;
    EXPECT_EQ(into.Page(), page) << c.name;
    EXPECT_EQ(into.Body(), Boxed("<p>old</p>")) << c.name;
    {
      records::FileSizeLimit limit(64u << 10);
      EXPECT_FALSE(Import(into, good + kRecordSep + c.record, error, true, c.replace)) << c.name;
    }
    EXPECT_EQ(error, chat::kHistoryWriteFailed) << c.name;
    EXPECT_EQ(into.Body(), c.kept) << c.name;
    EXPECT_TRUE(into.Added().empty()) << c.name;
    // The transcript is as it says: the next message goes after what it kept.
    rt::Text next = "<p>next</p>";
    ASSERT_TRUE(into.view.ShowMessage(nullptr, &next, error));
    EXPECT_EQ(into.Body(), c.kept + Boxed("<p>next</p>")) << c.name;
    // Without the limit the same record goes in.
    EXPECT_TRUE(Import(into, c.record, error)) << c.name << error;
    EXPECT_FALSE(into.Added().empty()) << c.name;
    std::filesystem::remove_all(dir.File("full"));
  }
}

}  // namespace
