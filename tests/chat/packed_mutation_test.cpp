// Seeded mutations of valid packed messages and histories — flipped bytes,
// cut records, repeated separators, huge counts, hostile paths — through
// every reader: each call ends with an error code or success, never
// crashes, and writes nothing outside the view's resource folder.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "chat/chat_view_globals.h"
#include "chat/history_record.h"
#include "chat/packed_message.h"
#include "tests/chat/packed_records.h"

namespace {

using records::PictureHtml;
using records::SoundHtml;

const std::string kSeparators[] = {std::string(chat::kFieldSeparator), std::string(chat::kPictureSeparator),
                                   std::string(chat::kSoundSeparator), std::string(chat::kRecordSeparator)};
const std::string kFieldSep = kSeparators[0];
const std::string kRecordSep = kSeparators[3];

// Texts a hostile sender puts where paths, ids, counts and names stand.
const char* const kHostile[] = {
    "../../../../tmp/evil", "..\\..\\..\\evil.sh", "/etc/passwd", "C:\\Windows\\x.png", "a/b\\c.", ".", "..",
    "2147483647", "-2147483648", "99999999999999999999", "１２", "-1", "\"><script>alert(1)</script>",
    "\x81/\x81\\", "%tp%", "%lsjl%", "px\" border=0 src=\"file:///", "<A href=\"ckdt://{", "width=280 src=",
    "background-image: url(", ");", "crbq://{", "em/",
};

class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}

  std::string Mutate(std::string data, bool history) {
    for (int n = Pick(3) + 1; n > 0; --n) data = MutateOnce(std::move(data));
    // Half the records get a fresh digest, so that the checks behind it are reached.
    if (Pick(2) == 0) data = history ? Resign(data, kRecordSep) : Resign(data, "");
    return data;
  }

 private:
  std::size_t Pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }

  // The offset of a random occurrence of `what`, or npos.
  std::size_t Occurrence(const std::string& data, const std::string& what) {
    std::vector<std::size_t> at;
    for (std::size_t p = data.find(what); p != std::string::npos; p = data.find(what, p + 1)) at.push_back(p);
    return at.empty() ? std::string::npos : at[Pick(at.size())];
  }

  std::string MutateOnce(std::string data) {
    const std::string& sep = kSeparators[Pick(4)];
    const std::string hostile = kHostile[Pick(std::size(kHostile))];
    switch (Pick(8)) {
      case 0:  // flipped bytes
        for (int i = Pick(4) + 1; i > 0 && !data.empty(); --i) data[Pick(data.size())] ^= static_cast<char>(Pick(255) + 1);
        return data;
      case 1:  // a cut record
        return data.substr(0, Pick(data.size() + 1));
      case 2: {  // a repeated separator
        std::size_t at = Occurrence(data, sep);
        return at == std::string::npos ? data : data.insert(at, std::string(sep).append(Pick(2) ? sep : ""));
      }
      case 3:  // a separator where none belongs
        return data.insert(Pick(data.size() + 1), sep);
      case 4: {  // a count, path or name replaced by hostile text
        std::size_t at = Occurrence(data, kFieldSep);
        if (at == std::string::npos) return data;
        std::size_t from = at + kFieldSep.size(), end = data.find(kFieldSep, from);
        std::size_t length = end == std::string::npos ? 0 : std::min<std::size_t>(end - from, 40);
        return data.replace(from, length, hostile);
      }
      case 5:  // a range gone
        if (data.empty()) return data;
        {
          std::size_t from = Pick(data.size());
          return data.erase(from, Pick(200));
        }
      case 6:  // hostile text inserted
        return data.insert(Pick(data.size() + 1), hostile);
      default: {  // a piece of the record repeated
        if (data.empty()) return data;
        std::size_t from = Pick(data.size());
        return data.insert(Pick(data.size() + 1), data.substr(from, Pick(300)));
      }
    }
  }

  // Every record signed again: its last field replaced by the digest of what
  // comes before the last field separator.
  static std::string Resign(const std::string& data, const std::string& recordSep) {
    std::vector<std::string> parts;
    if (recordSep.empty()) {
      parts.push_back(data);
    } else {
      std::size_t from = 0;
      for (std::size_t at; (at = data.find(recordSep, from)) != std::string::npos; from = at + recordSep.size())
        parts.push_back(data.substr(from, at - from));
      parts.push_back(data.substr(from));
    }
    for (std::string& part : parts) {
      std::size_t last = part.rfind(kFieldSep);
      if (last != std::string::npos) part = part.substr(0, last + kFieldSep.size()) + records::Md5(part.substr(0, last));
    }
    return records::Joined(parts, recordSep);
  }

  std::mt19937 rng_;
};

class PackedMutationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chat::InitChatViewGlobals();
    std::filesystem::create_directory(dir.File("outside"));
    test::Put(dir.File("outside/keep"), "keep");
  }
  void TearDown() override { chat::FreeChatViewGlobals(); }

  // Nothing but the resource folder changed, and it holds no folder and no
  // file that is not the view's own or a decoded one.
  void ExpectOnlyDecodedFilesInside(const std::string& context) {
    static const std::regex kDecoded("(\\d+|background)(_\\d+)?(\\.[^/]*)?");
    for (const std::string& name : records::FilesUnder(dir.Path())) {
      if (name == "res" || name == "outside" || name == "outside/keep") continue;
      ASSERT_TRUE(name.starts_with("res/")) << context << ": " << name;
      const std::string file = name.substr(4);
      ASSERT_TRUE(own.count(file) || std::regex_match(file, kDecoded)) << context << ": " << name;
    }
    ASSERT_EQ(test::Get(dir.File("outside/keep")), "keep") << context;
  }

  void Run(const std::vector<std::string>& seeds, bool history, int codes, int rounds) {
    Mutator mutator(history ? 20240611 : 20180817);
    for (int round = 0; round < rounds; ++round) {
      const std::string data = mutator.Mutate(seeds[round % seeds.size()], history);
      const std::string context = "round " + std::to_string(round);
      if (round % 50 == 0) res.view.Clear();  // keeps the page, rewritten on every append, small
      int error = 99;
      if (history) {
        rt::Bytes bytes = records::Bytes(data);
        bool ok = res.view.ImportHistory(bytes, error, round % 3 != 0, round % 5 == 0);
        ASSERT_EQ(ok, error == -1) << context;
      } else {
        rt::Bytes bytes = records::Bytes(data);
        bool ok = res.view.ShowMessage(&bytes, nullptr, error);
        ASSERT_EQ(ok, error == -1) << context;
        for (bool summary : {false, true}) {
          bytes = records::Bytes(data);
          int decodeError = 99;
          rt::Text html = res.view.DecodePackedMessage(bytes, decodeError, summary, round % 2 == 0);
          ASSERT_TRUE(decodeError == -1 || html.empty()) << context;
          ASSERT_GE(decodeError, -1) << context;
          ASSERT_LE(decodeError, codes) << context;
        }
      }
      ASSERT_GE(error, -1) << context;
      ASSERT_LE(error, codes) << context;
      ExpectOnlyDecodedFilesInside(context);
    }
  }

  test::TempDir dir;
  records::FolderView res{dir, "res"};
  const std::set<std::string> own = {"msg", "conf", "failed.png", "success.png", "info.png", "sysmsg.png"};
};

TEST_F(PackedMutationTest, PackedMessageReaders) {
  const std::string html = "hi " + PictureHtml("{A}", "C:\\pics\\a.png") + PictureHtml("{B}", "../../b.png") +
                           records::EmoticonHtml("E1", "C:/qq/em/smile.gif") + "<A href=\"http://x/\">x</A>";
  const std::vector<std::string> seeds = {
      records::PictureMessage(html, {"\x89PNG first", "GIF89a second"}),
      records::VoiceMessage(SoundHtml("..\\..\\voice.amr"), "..\\..\\voice.amr", "#!AMR"),
      records::PictureMessage("plain", {}),
  };
  Run(seeds, false, chat::kPackedEmptyFile, 3000);
}

TEST_F(PackedMutationTest, HistoryReader) {
  const std::string html = PictureHtml("{A}", "C:/pics/a.png") + PictureHtml("{B}", "/etc/b.png") +
                           SoundHtml("C:/voice/1.amr") + SoundHtml("../../2.wav") +
                           "<p style=\"background-image: url(../../bg.jpg);\">x</p>";
  const std::string one = records::History(html, {"PIC-A", "PIC-B"}, {"SND-1", "SND-2"}, "BACKGROUND");
  const std::vector<std::string> seeds = {one, one + kRecordSep + records::History("<p>2</p>", {}, {}, "")};
  Run(seeds, true, chat::kHistoryWriteFailed, 3000);
}

}  // namespace
