// The transcript on a small file system of its own: when the disk fills
// between a message's files and its page, or the file system is read-only,
// the call fails with its code and leaves nothing half-written. Mounting
// needs root (as CI runs); elsewhere the cases skip and say so.
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chat/chat_view_globals.h"
#include "chat/history_record.h"
#include "chat/packed_message.h"
#include "tests/chat/packed_records.h"
#include "tests/support/small_disk.h"

namespace {

using records::PictureHtml;
using test_support::SmallDisk;

class TranscriptDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    disk = std::make_unique<SmallDisk>(dir.File("disk"), "4m");
    if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk->Error();
    chat::InitChatViewGlobals();
    res = std::make_unique<records::FolderView>(dir, "disk/res");
    rt::Text before = "<p>before</p>";
    int error = 99;
    ASSERT_TRUE(res->view.ShowMessage(nullptr, &before, error));
    page = res->Page();
  }
  void TearDown() override {
    res.reset();
    disk.reset();
    chat::FreeChatViewGlobals();
  }
  // Nothing of a failed call stays: no file, the same page and transcript.
  void ExpectUnchanged(const char* name) {
    EXPECT_TRUE(res->Added().empty()) << name;
    EXPECT_EQ(res->Page(), page) << name;
    EXPECT_EQ(res->Body(), records::Boxed("<p>before</p>")) << name;
  }

  test::TempDir dir;
  std::unique_ptr<SmallDisk> disk;
  std::unique_ptr<records::FolderView> res;
  std::string page;
};

// What each call is given: a picture of 100 KB with a page of 300 KB.
const std::string kText = "<p>" + std::string(300u << 10, 't') + "</p>";
const std::string kPicture(100u << 10, 'P');

struct Call {
  const char* name;
  int code;
  bool (*run)(chat::ChatView& view, int& error);
};

const Call kCalls[] = {
    {"a fragment", chat::kPackedWriteFailed,
     [](chat::ChatView& view, int& error) {
       rt::Text html = kText;
       return view.ShowMessage(nullptr, &html, error);
     }},
    {"a picture message", chat::kPackedWriteFailed,
     [](chat::ChatView& view, int& error) {
       rt::Bytes record = records::Bytes(records::PictureMessage(PictureHtml("1", "C:/a.png") + kText, {kPicture}));
       return view.ShowMessage(&record, nullptr, error);
     }},
    {"a history record", chat::kHistoryWriteFailed,
     [](chat::ChatView& view, int& error) {
       rt::Bytes data = records::Bytes(records::History(PictureHtml("1", "C:/a.png") + kText, {kPicture}, {}, ""));
       return view.ImportHistory(data, error);
     }},
};

TEST_F(TranscriptDisk, TheDiskFillsBetweenTheFilesAndThePage) {
  ASSERT_TRUE(disk->LeaveFree(250u << 10));  // room for the picture, not for the page
  for (const Call& call : kCalls) {
    int error = 99;
    EXPECT_FALSE(call.run(res->view, error)) << call.name;
    EXPECT_EQ(error, call.code) << call.name;
    ExpectUnchanged(call.name);
  }
  disk->MakeRoom();
  for (const Call& call : kCalls) {
    int error = 99;
    EXPECT_TRUE(call.run(res->view, error)) << call.name << error;
  }
}

TEST_F(TranscriptDisk, AReadOnlyDiskFailsEveryCall) {
  ASSERT_TRUE(disk->ReadOnly(true));
  for (const Call& call : kCalls) {
    int error = 99;
    EXPECT_FALSE(call.run(res->view, error)) << call.name;
    EXPECT_EQ(error, call.code) << call.name;
    ExpectUnchanged(call.name);
  }
  ASSERT_TRUE(disk->ReadOnly(false));
  int error = 99;
  EXPECT_TRUE(kCalls[0].run(res->view, error)) << error;
}

}  // namespace
