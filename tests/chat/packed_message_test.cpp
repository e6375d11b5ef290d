/*
 * Unit tests drive chat::ChatView's ShowMessage and DecodePackedMessage with packed records built
 * by the records helpers. Each test checks the error code, the returned or appended HTML, the page
 * and the files added to a temporary folder. Every test gets its own view over a "res" folder,
 * with the chat view globals initialized before it and freed after it. Refused records must leave
 * the body and folder empty, and accepted ones are counted by the files they add. Write failures
 * are forced with a file size limit. Memory use is bounded by running the call in a forked child
 * under an address-space limit.
 */
#include "chat/packed_message.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "chat/chat_view.h"
#include "chat/chat_view_globals.h"
#include "chat/packed_texts.h"
#include "tests/chat/packed_records.h"
#include "tests/support/temp_dir.h"

namespace {

using records::Bytes;
using records::PictureHtml;
using records::Signed;

// The separators are copied into std::string so that records can be assembled with + in the cases
// below.
const std::string kSep(chat::kFieldSeparator);
const std::string kPicSep(chat::kPictureSeparator);

// The members are initialized in declaration order, so dir exists before res makes its folder in
// it, and view is bound to res.view after res is built.
class PackedMessageTest : public ::testing::Test {
 protected:
  // Every test starts from freshly initialized globals, and TearDown frees them again so nothing
  // carries into the next test.
  void SetUp() override { chat::InitChatViewGlobals(); }
  void TearDown() override { chat::FreeChatViewGlobals(); }

  rt::Text Folder() const { return res.Folder(); }
  std::string Body() const { return res.Body(); }
  std::set<std::string> NewFiles() const { return res.Added(); }
  // The record goes in as the packed argument with no HTML fragment; ShowMessage sets error
  // itself.
  bool Show(const std::string& record, int& error) {
    rt::Bytes bytes = Bytes(record);
    return view.ShowMessage(&bytes, nullptr, error);
  }
  // With the defaults, the full HTML comes back and the record's files are written. Passing save
  // as false returns the converted HTML without writing files (see
  // DecodingGivesTheHtmlAndLeavesTheTranscript).
  rt::Text Decode(const std::string& record, int& error, bool summary = false, bool save = true) {
    rt::Bytes bytes = Bytes(record);
    return view.DecodePackedMessage(bytes, error, summary, save);
  }

  test::TempDir dir;
  records::FolderView res{dir, "res"};
  chat::ChatView& view = res.view;
};

// The names of the files that `html` shows, in order.
std::vector<std::string> Sources(const std::string& html) {
  std::vector<std::string> names;
  std::regex src("src=\"file:///([^\"]*)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), src); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// A fragment is rewritten in place, with backslashes turned to slashes, then appended boxed; error
// -1 means success, and a fragment writes no files.
TEST_F(PackedMessageTest, AFragmentIsAppendedWithItsBackslashesTurned) {
  rt::Text html = "C:\\a\\b.png <b>x</b>";
  int error = 99;
  EXPECT_TRUE(view.ShowMessage(nullptr, &html, error));
  EXPECT_EQ(error, -1);
  EXPECT_EQ(html, "C:/a/b.png <b>x</b>");
  EXPECT_EQ(Body(), records::Boxed(html));
  EXPECT_TRUE(NewFiles().empty());
}

// Passing neither argument, or both a record and a fragment, fails with kPackedArguments and
// appends nothing.
TEST_F(PackedMessageTest, NeitherOrBothArgumentsAreRefused) {
  rt::Bytes record = Bytes(records::PictureMessage("x", {}));
  rt::Text html = "y";
  int error = -1;
  EXPECT_FALSE(view.ShowMessage(nullptr, nullptr, error));
  EXPECT_EQ(error, chat::kPackedArguments);
  EXPECT_FALSE(view.ShowMessage(&record, &html, error));
  EXPECT_EQ(error, chat::kPackedArguments);
  EXPECT_EQ(Body(), "");
}

// fields holds the four fields without a digest. The hand-built cases below add a separator and a
// chosen last field to it, which tests the digest check on its own.
TEST_F(PackedMessageTest, RefusedRecordsChangeNothing) {
  const std::string two = PictureHtml("i1", "C:\\p\\a.png") + PictureHtml("i2", "C:\\p\\b.png");
  const std::string fields = records::Joined({"%tp%", two, "2", "A" + kPicSep + "B" + kPicSep}, kSep);
  struct Case {
    const char* name;
    std::string record;
    int code;
  } cases[] = {
      {"empty", "", chat::kPackedEmpty},
      {"capital tag", Signed({"%TP%", two, "2", "A" + kPicSep + "B"}), chat::kPackedBadTag},
      {"tag with a blank", Signed({"%tp% ", two, "2", "A" + kPicSep + "B"}), chat::kPackedBadTag},
      {"no record at all", "hello", chat::kPackedBadTag},
      {"a lone separator", kSep, chat::kPackedBadTag},
      {"digest missing after a final separator", fields + kSep, chat::kPackedFieldCount},
      {"a sixth field", Signed({"%tp%", two, "2", "A" + kPicSep + "B", "more"}), chat::kPackedFieldCount},
      {"upper-case digest", fields + kSep + "56C1B8B4B05E2E3A0F12B9D8B7D5E0F4", chat::kPackedDigest},
      {"digest of other bytes", fields + kSep + records::Md5(fields + "x"), chat::kPackedDigest},
      {"digest with a tail", fields + kSep + records::Md5(fields) + "0", chat::kPackedDigest},
      {"empty digest", fields + kSep + kSep, chat::kPackedDigest},
      {"a picture more than counted", Signed({"%tp%", two, "2", kPicSep + "A" + kPicSep + "B" + kPicSep}),
       chat::kPackedPictureCount},
      {"huge count, two pictures", Signed({"%tp%", two, "2147483647", "A" + kPicSep + "B" + kPicSep}),
       chat::kPackedPictureCount},
      {"count above the pictures", Signed({"%tp%", two, "3", "A" + kPicSep + "B"}), chat::kPackedPictureCount},
      {"one link for two pictures", Signed({"%tp%", PictureHtml("i1", "a"), "2", "A" + kPicSep + "B"}),
       chat::kPackedPictureLinks},
      {"a picture outside its link",
       Signed({"%tp%", PictureHtml("i1", "a") + "<IMG style=\"width:1px\" border=0 src=\"file:///b\">", "2",
               "A" + kPicSep + "B"}),
       chat::kPackedPictureLinks},
      {"HTML beyond its bound", Signed({"%tp%", std::string(chat::kMaxRecordHtml + 1, 'h'), "0", ""}),
       chat::kPackedTooLarge},
      {"more pictures than a record holds", [] {
         // The loop runs from 0 to kMaxRecordFiles inclusive, giving one picture link and one
         // picture more than the bound. The count field agrees with them, so only the file bound
         // is broken.
         std::string html, pictures;
         for (std::size_t i = 0; i <= chat::kMaxRecordFiles; ++i) {
           html += PictureHtml(std::to_string(i), "p" + std::to_string(i));
           pictures += "P" + kPicSep;
         }
         return Signed({"%tp%", html, std::to_string(chat::kMaxRecordFiles + 1), pictures});
       }(), chat::kPackedTooLarge},
      {"paths longer than the bound on what is looked for", [] {
         // Each path is half the bound plus one character. With a bound of 1000, the two paths
         // come to 501 + 501 = 1002 bytes, past the bound.
         const std::string half(chat::kMaxReferenceBytes / 2, 'x');
         return Signed({"%tp%", PictureHtml("1", half + "1") + PictureHtml("2", half + "2"), "2",
                        "A" + kPicSep + "B"});
       }(), chat::kPackedTooLarge},
      // A picture or sound without bytes would be shown without its file,
      // which no export could carry.
      {"an empty second picture", Signed({"%tp%", two, "2", "A" + kPicSep + kPicSep}), chat::kPackedEmptyFile},
      {"an empty first picture", Signed({"%tp%", two, "2", kPicSep + "B"}), chat::kPackedEmptyFile},
      {"a voice message without its sound", records::VoiceMessage(records::SoundHtml("C:\\v.amr"), "C:\\v.amr", ""),
       chat::kPackedEmptyFile},
  };
  // Both entry points must refuse each case with the same code. Body and folder are checked after
  // every case, so a case that left a file would fail there.
  for (const Case& c : cases) {
    int error = -1;
    EXPECT_FALSE(Show(c.record, error)) << c.name;
    EXPECT_EQ(error, c.code) << c.name;
    error = -1;
    EXPECT_EQ(Decode(c.record, error), "") << c.name;
    EXPECT_EQ(error, c.code) << c.name;
    EXPECT_EQ(Body(), "") << c.name;
    EXPECT_TRUE(NewFiles().empty()) << c.name;
  }
}

// files is the number of files the record must add. A count of 0, a negative count or a count that
// is no number writes none even when picture bytes follow, while a full-width "１" counts as 1.
TEST_F(PackedMessageTest, RecordsThatPassTheirChecks) {
  const std::string one = PictureHtml("i1", "a");
  struct Case {
    const char* name;
    std::string record;
    std::size_t files;
  } cases[] = {
      {"final picture separator", Signed({"%tp%", one + PictureHtml("i2", "b"), "2", "A" + kPicSep + "B" + kPicSep}),
       2},
      {"no final picture separator", Signed({"%tp%", one + PictureHtml("i2", "b"), "2", "A" + kPicSep + "B"}), 2},
      {"full-width count", Signed({"%tp%", one, "１", "A" + kPicSep}), 1},
      {"empty HTML field", Signed({"%tp%", "", "0", ""}), 0},
      {"tag read up to a zero byte", Signed({std::string("%tp%\0junk", 9), one, "0", ""}), 0},
      {"count 0 with bytes", Signed({"%tp%", one, "0", "A" + kPicSep + "B"}), 0},
      {"9 MiB of HTML", Signed({"%tp%", std::string(9u << 20, 'h') + one, "1", "A"}), 1},
      {"negative count with bytes", Signed({"%tp%", one, "-1", "A" + kPicSep}), 0},
      {"count that is no number", Signed({"%tp%", one, "many", "A" + kPicSep}), 0},
      {"digest read up to a zero byte",
       records::Joined({"%tp%", one, "0", ""}, kSep) + kSep + records::Md5(records::Joined({"%tp%", one, "0", ""}, kSep)) +
           std::string("\0junk", 5),
       0},
  };
  for (const Case& c : cases) {
    int error = 99;
    // The folder keeps the files of earlier cases, so each case is measured against the size
    // before it.
    std::size_t already = NewFiles().size();
    EXPECT_TRUE(Show(c.record, error)) << c.name;
    EXPECT_EQ(error, -1) << c.name;
    EXPECT_EQ(NewFiles().size(), already + c.files) << c.name;
  }
}

// Each picture is written under the folder plus digits ending in its position. Its ckdt link id is
// rewritten to that file name, and every occurrence of its old path in the text is replaced as
// well.
TEST_F(PackedMessageTest, PicturesGoUnderFreshNamesThatTheShownHtmlNames) {
  const std::string html = "look " + PictureHtml("{id-1}", "C:\\pics\\a.png") + " and " +
                           PictureHtml("{id-2}", "C:\\pics\\b.png") + " again C:/pics/a.png";
  // The length is given so that the PNG header's zero byte and the text after it stay in the
  // string; the file check below then proves that bytes past a zero are written.
  const std::string a("\x89PNG\r\n\x1a\n\0first", 14), b("GIF89a second");
  int error = 99;
  ASSERT_TRUE(Show(records::PictureMessage(html, {a, b}), error));
  EXPECT_EQ(error, -1);
  const std::string body = Body();
  std::vector<std::string> names = Sources(body);
  ASSERT_EQ(names.size(), 2u);
  // Regex metacharacters in the folder path are escaped so it matches literally, followed by one
  // or more digits.
  const std::regex form(std::regex_replace(Folder(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") + "[0-9]+");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::regex_match(names[i], form)) << names[i];
    EXPECT_TRUE(names[i].ends_with(std::to_string(i + 1))) << names[i];
    EXPECT_NE(body.find("ckdt://{" + names[i] + "}/"), std::string::npos);  // the id names the file too
  }
  EXPECT_EQ(test::Get(names[0]), a);
  EXPECT_EQ(test::Get(names[1]), b);
  EXPECT_EQ(body.find("C:/pics/a.png"), std::string::npos);  // also where the path stood in the text
  EXPECT_EQ(NewFiles().size(), 2u);
}

TEST_F(PackedMessageTest, ShortIdsAndPathsLeaveTheNamesOfEarlierPicturesWhole) {
  int error = 99;
  // Every name holds a "2" (the year) that the second id would otherwise take.
  rt::Text html = Decode(records::PictureMessage(PictureHtml("1", "9") + PictureHtml("2", "5"), {"first", "second"}), error);
  EXPECT_EQ(error, -1);
  std::vector<std::string> names = Sources(html);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(test::Get(names[0]), "first");
  EXPECT_EQ(test::Get(names[1]), "second");
  EXPECT_NE(html.find("ckdt://{" + names[0] + "}/"), std::string::npos);
}

// Decoding writes the picture and returns the HTML, but appends nothing to the transcript.
TEST_F(PackedMessageTest, DecodingGivesTheHtmlAndLeavesTheTranscript) {
  int error = 99;
  rt::Text html = Decode(records::PictureMessage("x" + PictureHtml("1", "C:\\a.png"), {"AAA"}), error);
  EXPECT_EQ(error, -1);
  std::vector<std::string> names = Sources(html);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(test::Get(names[0]), "AAA");
  EXPECT_EQ(Body(), "");
  // Without saving, only the backslashes change; the id and path stay as written.
  EXPECT_EQ(Decode(records::PictureMessage("x" + PictureHtml("1", "C:\\a.png"), {"AAA"}), error, false, false),
            "x" + PictureHtml("1", "C:/a.png"));
}

// File names come from the current second. Files already present under those names must be kept,
// and the new pictures get a "_2" suffix instead: with stamp T, they become T1_2 and T2_2.
TEST_F(PackedMessageTest, MessagesOfTheSameSecondNeverReplaceShownFiles) {
  const std::string record = records::PictureMessage(PictureHtml("1", "a") + PictureHtml("2", "b"), {"new1", "new2"});
  // Up to three attempts are made, since a second ending between TimestampText and the checks
  // would make the expected names wrong.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string stamp = chat::TimestampText();
    // Files that an earlier message of this second wrote, and that the page shows.
    test::Put(Folder() + stamp + "1", "old1");
    test::Put(Folder() + stamp + "2", "old2");
    int error = 99;
    ASSERT_TRUE(Show(record, error));
    if (chat::TimestampText() != stamp) continue;  // the second turned meanwhile
    EXPECT_EQ(test::Get(Folder() + stamp + "1"), "old1");
    EXPECT_EQ(test::Get(Folder() + stamp + "2"), "old2");
    std::vector<std::string> names = Sources(Body());
    ASSERT_GE(names.size(), 2u);
    // The message was appended last, so its two pictures are the body's last two sources.
    EXPECT_EQ(names[names.size() - 2], Folder() + stamp + "1_2");
    EXPECT_EQ(names.back(), Folder() + stamp + "2_2");
    EXPECT_EQ(test::Get(names[names.size() - 2]), "new1");
    EXPECT_EQ(test::Get(names.back()), "new2");
    return;
  }
  FAIL() << "the clock turned at every attempt";
}

// A voice message writes one file named with digits and an optional _digits suffix, followed by
// the extension of the sender name. Here htmlNamesIt says whether the returned HTML refers to that
// file.
TEST_F(PackedMessageTest, VoiceMessages) {
  struct Case {
    const char* name;
    std::string sender, html;
    bool show;                   // through ShowMessage, else DecodePackedMessage
    std::string extension;       // of the file written
    bool htmlNamesIt;
  } cases[] = {
      {"shown", "C:\\voice\\v.amr", "<EMBED src=\"C:\\voice\\v.amr\">", true, ".amr", true},
      {"decoded with slashes", "C:/voice/v.amr", "<EMBED src=\"C:\\voice\\v.amr\">", false, ".amr", true},
      // A backslashed sender name is no longer in the converted HTML.
      {"decoded with backslashes", "C:\\voice\\v.amr", "<EMBED src=\"C:\\voice\\v.amr\">", false, ".amr", false},
      {"no extension", "voice", "<EMBED src=\"voice\">", true, "", true},
      {"extension in a folder name", "C:\\v.d\\voice", "<EMBED src=\"C:\\v.d\\voice\">", true, "", true},
      {"a path that climbs out", "../../../../tmp/x.sh", "<EMBED src=\"../../../../tmp/x.sh\">", true, ".sh", true},
  };
  for (const Case& c : cases) {
    // The set of names before the case is kept so that the single new name can be found by
    // difference.
    std::set<std::string> had = NewFiles();
    const std::string record = records::VoiceMessage(c.html, c.sender, "RIFF....WAVE");
    int error = 99;
    rt::Text html;
    if (c.show) {
      ASSERT_TRUE(Show(record, error)) << c.name;
      html = Body();
    } else {
      html = Decode(record, error);
    }
    EXPECT_EQ(error, -1) << c.name;
    std::set<std::string> now = NewFiles();
    ASSERT_EQ(now.size(), had.size() + 1) << c.name;
    std::string added;
    for (const std::string& f : now)
      if (!had.count(f)) added = f;
    // The extension's dot is escaped: ".amr" gives "[0-9]+(_[0-9]+)?\.amr", and an empty extension
    // allows digits only. Even the climbing path lands in Folder() under such a name.
    EXPECT_TRUE(std::regex_match(added, std::regex("[0-9]+(_[0-9]+)?" + std::regex_replace(c.extension, std::regex("\\."), "\\."))))
        << c.name << ": " << added;
    EXPECT_EQ(test::Get(Folder() + added), "RIFF....WAVE") << c.name;
    EXPECT_EQ(html.find(Folder() + added) != std::string::npos, c.htmlNamesIt) << c.name << html;
  }
}

// Summaries are asked for without saving. Each case uses a fresh view, so an emoticon count from
// one case cannot name emoticons in the next.
TEST_F(PackedMessageTest, Summaries) {
  const std::string smile = records::EmoticonHtml("E1", "C:/qq/em/smile.gif");
  const std::string wink = records::EmoticonHtml("E2", "C:/qq/em/wink.gif");
  struct Case {
    const char* name;
    std::string html;
    bool countFirst;  // decode once with files first, so the view counts its emoticons
    std::string summary;
  } cases[] = {
      {"picture link", "hi<A href=\"ckdt://{7}/\">x</A>", false, "hi[图片]"},
      {"picture link in capitals", "hi<a HREF=\"CKDT://{7}/\">x</a>", false, "hi[图片]"},
      {"emoticon counted", "a" + smile + "b", true, "a[表情|smile]b"},
      {"two emoticons counted", smile + wink, true, "[表情|smile][表情|wink]"},
      {"emoticon not counted", "a" + smile + "b", false, "a[表情]b"},
      {"other link", "see <A href=\"http://x/\">site</A>&nbsp;now", false, "see sitenow"},
      // The trimmed link text is not found again: only its tags go.
      {"link with inner spaces", "<A href= \"ckdt://{1}/\">x </A>", false, "x "},
      {"script in a message", "<script>alert(1)</script>text", false, "text"},
  };
  for (const Case& c : cases) {
    records::FolderView fresh(dir, "summary");
    const std::string record = records::PictureMessage(c.html, {});
    int error = 99;
    // The first decode, which writes files, is what lets the summary below name the emoticon
    // instead of giving a bare [表情].
    if (c.countFirst) {
      rt::Bytes bytes = Bytes(record);
      fresh.view.DecodePackedMessage(bytes, error);
    }
    rt::Bytes bytes = Bytes(record);
    EXPECT_EQ(fresh.view.DecodePackedMessage(bytes, error, true, false), c.summary) << c.name;
    EXPECT_EQ(error, -1) << c.name;
  }
}

// A voice record's summary is its HTML unchanged.
TEST_F(PackedMessageTest, AVoiceMessageHasNoSummary) {
  int error = 99;
  EXPECT_EQ(Decode(records::VoiceMessage("<b>hi</b>", "", ""), error, true, false), "<b>hi</b>");
  EXPECT_EQ(error, -1);
}

// Only a successful picture decode that writes files sets the count used by summaries. A later
// such decode of a message without emoticons takes the names away again, as the final [表情] shows.
TEST_F(PackedMessageTest, OnlyAPictureDecodeWithFilesCountsEmoticons) {
  const std::string counted = records::PictureMessage(records::EmoticonHtml("E1", "C:/em/smile.gif"), {});
  const std::string none = records::PictureMessage("plain", {});
  auto summary = [&] {
    int error = 99;
    return Decode(counted, error, true, false);
  };
  int error = 99;
  Decode(counted, error);
  EXPECT_EQ(summary(), "[表情|smile]");
  Show(none, error);                         // showing counts nothing
  Decode(none, error, false, false);         // nor does a decode without files
  Decode(records::VoiceMessage("", "", ""), error);
  Decode(none + "x", error);                 // nor a refused one
  EXPECT_EQ(summary(), "[表情|smile]");
  Decode(none, error);
  EXPECT_EQ(summary(), "[表情]");
}

// Until EmoticonReplacement is set, the HTML comes back untouched. Once it is "R", only the id
// inside the emoticon markup changes, while the plain text "E1" stays.
TEST_F(PackedMessageTest, EmoticonIdsChangeOnlyInsideTheirLinksAndOnlyOnceAReplacementIsSet) {
  const std::string html = "E1 stays " + records::EmoticonHtml("E1", "C:/em/smile.gif");
  int error = 99;
  EXPECT_EQ(Decode(records::PictureMessage(html, {}), error), html);
  chat::EmoticonReplacement = "R";
  EXPECT_EQ(Decode(records::PictureMessage(html, {}), error),
            "E1 stays " + records::EmoticonHtml("R", "C:/em/smile.gif"));
  // Ids and pictures that differ in number leave the marks as they are.
  const std::string uneven = html + "<A href=\"crbq://{E2}\">x</A>";
  EXPECT_EQ(Decode(records::PictureMessage(uneven, {}), error), uneven);
}

// A file that cannot be written (here: past the process's file size limit,
// which holds for root too) fails the message with its code; the picture
// written before it is removed and the page stays as it was.
TEST_F(PackedMessageTest, AFileThatCannotBeWrittenLeavesNothingOfTheMessage) {
  rt::Text before = "<p>before</p>";
  int error = 99;
  ASSERT_TRUE(view.ShowMessage(nullptr, &before, error));
  // The page after the first fragment is the state that every failed case below must leave
  // unchanged.
  const std::string page = res.Page();
  // At 100 KiB, big is past the 64 KiB limit, while "small" fits, so the first picture is written
  // before the second one fails.
  const std::string big(100u << 10, 'B');
  struct Case {
    const char* name;
    std::string record;
  } cases[] = {
      {"the second picture", records::PictureMessage(PictureHtml("1", "a") + PictureHtml("2", "b"), {"small", big})},
      {"the sound", records::VoiceMessage(records::SoundHtml("v.amr"), "v.amr", big)},
  };
  for (const Case& c : cases) {
    for (bool show : {true, false}) {
      error = 99;
      rt::Text html = "unchanged";
      {
        // The limit is held only inside this block, so the checks and the retry below run without
        // it.
        records::FileSizeLimit limit(64u << 10);
        if (show) {
          rt::Bytes bytes = Bytes(c.record);
          EXPECT_FALSE(view.ShowMessage(&bytes, nullptr, error)) << c.name;
        } else {
          html = Decode(c.record, error);
        }
      }
      EXPECT_EQ(error, chat::kPackedWriteFailed) << c.name << show;
      // A failed decode returns an empty text; on the ShowMessage path, html is never assigned.
      EXPECT_EQ(html, show ? "unchanged" : "") << c.name;
      EXPECT_TRUE(NewFiles().empty()) << c.name << show;
      EXPECT_EQ(res.Page(), page) << c.name << show;
    }
    // Without the limit the same message goes in.
    ASSERT_TRUE(Show(c.record, error)) << c.name << error;
    EXPECT_FALSE(NewFiles().empty()) << c.name;
    // The folder is recreated, the view cleared and the first fragment shown again, so that the
    // next case starts from the same page.
    std::filesystem::remove_all(dir.File("res"));
    ASSERT_TRUE(std::filesystem::create_directories(dir.File("res")));
    view.Clear();
    ASSERT_TRUE(view.ShowMessage(nullptr, &before, error));
  }
}

// The message's files fit but the page does not (past the process's file
// size limit, which holds for root too): ShowMessage fails with its code,
// leaves no file of the message and the transcript and page as they were.
TEST_F(PackedMessageTest, APageThatCannotBeWrittenFailsTheMessage) {
  rt::Text before = "<p>before</p>";
  int error = 99;
  ASSERT_TRUE(view.ShowMessage(nullptr, &before, error));
  const std::string page = res.Page();
  // The picture's file and the voice file fit under the limit, but the roughly 100 KiB of text
  // makes the page larger than 64 KiB.
  const std::string text = "<p>" + std::string(100u << 10, 't') + "</p>";
  struct Case {
    const char* name;
    std::string record;  // empty: the text as a fragment
  } cases[] = {
      {"a fragment", ""},
      {"a picture message", records::PictureMessage(PictureHtml("1", "a") + text, {"small"})},
      {"a voice message", records::VoiceMessage(records::SoundHtml("v.amr") + text, "v.amr", "voice")},
  };
  for (const Case& c : cases) {
    error = 99;
    {
      records::FileSizeLimit limit(64u << 10);
      rt::Text html = text;
      rt::Bytes bytes = Bytes(c.record);
      // An empty record selects the fragment path, and any other record is passed as packed bytes.
      EXPECT_FALSE(c.record.empty() ? view.ShowMessage(nullptr, &html, error) : view.ShowMessage(&bytes, nullptr, error))
          << c.name;
    }
    EXPECT_EQ(error, chat::kPackedWriteFailed) << c.name;
    EXPECT_TRUE(NewFiles().empty()) << c.name;
    EXPECT_EQ(res.Page(), page) << c.name;
    EXPECT_EQ(Body(), records::Boxed("<p>before</p>")) << c.name;
  }
}

// Runs `body` in a child process whose address space may grow by at most
// `allowance` bytes; its exit code, or -1 when it did not end normally.
int RunWithin(std::size_t allowance, const std::function<int()>& body) {
  // After the fork, the child limits its address space to its current size, read from the first
  // field of /proc/self/statm in pages, plus allowance. The parent waits for it.
  pid_t pid = fork();
  if (pid == 0) {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves its own address space up front
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + allowance;
    setrlimit(RLIMIT_AS, &limit);
#endif
    // _exit ends the child without running exit handlers or flushing stdio buffers inherited from
    // the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal, for example after an allocation fails under the limit, reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PackedMessageTest, RecordsOf200MegabytesStayWithinTwiceTheirSize) {
  const std::size_t kBig = 200u << 20;
  // The two pictures of 100 MiB each come to 200 MiB, with a separator after each one.
  const std::string pictures = std::string(kBig / 2, 'p') + kPicSep + std::string(kBig / 2, 'q') + kPicSep;
  struct Case {
    const char* name;
    std::function<std::string()> record;
    int code;
    bool shown;
  } cases[] = {
      {"huge count, two pictures",
       [&] { return Signed({"%tp%", PictureHtml("1", "a") + PictureHtml("2", "b"), "2147483647", pictures}); },
       chat::kPackedPictureCount, false},
      {"nothing but separators", [&] {
         std::string seps;
         seps.reserve(kBig);
         while (seps.size() < kBig) seps += kPicSep;
         return Signed({"%tp%", "", "5", seps});
       },
       chat::kPackedPictureCount, false},
      {"huge HTML", [&] { return Signed({"%tp%", std::string(kBig, '<'), "0", ""}); }, chat::kPackedTooLarge, false},
      {"huge tag", [&] { return Signed({"%tp%" + std::string(kBig, 't'), "", "0", ""}); }, chat::kPackedBadTag, false},
      {"huge count", [&] { return Signed({"%tp%", "", std::string(kBig, ' ') + "1", "x"}); }, chat::kPackedTooLarge,
       false},
      {"huge sender name", [&] { return records::VoiceMessage("v", std::string(kBig, 'v') + ".amr", "s"); },
       chat::kPackedTooLarge, false},
      {"wrong digest", [&] { return records::Joined({"%yp%", "", "v.amr", std::string(kBig, 's'), "0"}, kSep); },
       chat::kPackedDigest, false},
      {"huge sound", [&] { return records::VoiceMessage("<EMBED src=v.amr>", "v.amr", std::string(kBig, 's')); }, -1,
       true},
  };
  for (const Case& c : cases) {
    // The record is built before the fork, so its bytes count toward the child's starting size
    // rather than its allowance.
    rt::Bytes record = Bytes(c.record());
    int code = RunWithin(2 * kBig, [&] {
      int error = 99;
      // The child returns 0 only when both the shown flag and the error code match the case; any
      // mismatch returns 1.
      bool shown = view.ShowMessage(&record, nullptr, error);
      return shown == c.shown && error == c.code ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << c.name;
  }
  // The sound came through whole.
  std::set<std::string> added = NewFiles();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(Folder() + *added.begin()), kBig);
}

}  // namespace
