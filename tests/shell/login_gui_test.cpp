// The login window and its QQ and Baidu look-ups, on the offscreen platform,
// against QQ and Baidu peers on 127.0.0.1 that the tests start.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/inet/inet.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "resources/resources.h"
#include "shell/built_in.h"
#include "shell/config.h"
#include "shell/globals.h"
#include "shell/login_window.h"
#include "tests/support/gui_app.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pictures.h"
#include "tests/support/skips.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_ca.h"
#include "tests/support/trace_capture.h"
#include "tests/support/unit_pictures.h"

namespace {

// Made in main, before anything is traced; gone before the program ends.
std::unique_ptr<test::TraceCapture> trace;

// A small picture as an avatar service sends one.
std::string Avatar(const char* format = "PNG") {
  const test::ByteVector bytes = test::SolidPicture(40, 40, 0xFF3366CC, format);
  return std::string(bytes.begin(), bytes.end());
}

std::string Gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

const char kLogin[] = "LoginWindow";

rt::Unit Login(const char* unit) { return rt::Unit(kLogin, unit); }

void Raise(const char* unit, const char* event) { rt::RaiseEvent(Login(unit), event, {}); }

// Processes messages until `done` holds; the limit only keeps a broken
// build from hanging.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    rt::WaitProcessing(20);
  }
  return done();
}

bool SlideRunning() { return Animator->GetTimerId() != 0; }

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string File(const std::string& name) {
  rt::Bytes bytes = rt::ReadFile(rt::ProgramDir() + "/" + name);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& name) { return rt::FileExists(rt::ProgramDir() + "/" + name); }

rt::Text Recorded(const char* key) { return rt::ReadIni(ConfigPath(), "sign up", key, "<none>"); }

// A peer that answers every request with the body it holds now; an empty
// optional means it reads the request and never answers. `beforeAnswer`, when
// set, runs on the peer's thread first.
class Peer {
 public:
  explicit Peer(const test_support::TlsIdentity* tls = nullptr)
      : server_(
            [this](const HttpRequest&) -> std::string {
              if (beforeAnswer) beforeAnswer();
              if (!body) return {};
              return HttpReply(200, *body);
            },
            tls) {}
  std::optional<std::string> body = std::string();
  std::function<void()> beforeAnswer;
  // Scheme, host and port, as the settings hold a service's address.
  std::string Address() const { return server_.Url(""); }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const HttpRequest& r : server_.Requests()) targets.push_back(r.target);
    return targets;
  }

 private:
  LoopbackHttpServer server_;
};

class LoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ca_ = new test_support::TestCertificateAuthority;
    identity_ = new test_support::TlsIdentity(ca_->Issue("IP:127.0.0.1"));
  }
  static void TearDownTestSuite() {
    delete identity_;
    delete ca_;
  }

  void SetUp() override {
    inet::Settings settings;
    settings.trustedCertificates = ca_->CertificateFile();
    settings.receiveTimeoutSeconds = 1;
    inet::SetSettings(settings);
    qqPortrait = std::make_unique<Peer>(identity_);
    qqAvatar = std::make_unique<Peer>();
    baiduPanel = std::make_unique<Peer>();
    baiduPortrait = std::make_unique<Peer>();
    rt::DeleteFile(ConfigPath());
    rt::DeleteFile(rt::ProgramDir() + "/portrait.png");
    WriteDefaultConfig();
    rt::WriteIni(ConfigPath(), "lookup", "QQPortrait", qqPortrait->Address());
    rt::WriteIni(ConfigPath(), "lookup", "QQAvatar", qqAvatar->Address());
    rt::WriteIni(ConfigPath(), "lookup", "BaiduPanel", baiduPanel->Address());
    rt::WriteIni(ConfigPath(), "lookup", "BaiduPortrait", baiduPortrait->Address());
    UserNickname.clear();
    UserAvatar.clear();
    ASSERT_TRUE(rt::LoadWindow(kLogin));
  }

  void TearDown() override {
    WaitFor([] { return !SlideRunning(); });
    rt::DestroyWindow(kLogin);
    rt::DestroyWindow("MainWindow");
    rt::ProcessPendingMessages();
  }

  // A fresh window, configuration and nickname for one case of a table, with
  // the two services of one kind.
  void Restart(const char* firstKey, const Peer& first, const char* secondKey, const Peer& second) {
    TearDown();
    rt::DeleteFile(ConfigPath());
    rt::DeleteFile(rt::ProgramDir() + "/portrait.png");
    rt::WriteIni(ConfigPath(), "lookup", firstKey, first.Address());
    rt::WriteIni(ConfigPath(), "lookup", secondKey, second.Address());
    UserNickname.clear();
    ASSERT_TRUE(rt::LoadWindow(kLogin));
  }
  void RestartQq() { Restart("QQPortrait", *qqPortrait, "QQAvatar", *qqAvatar); }

  // Chooses a kind, lets the hint slide end and types the input.
  void Choose(const char* button, const rt::Text& input) {
    Raise(button, "click");
    WaitFor([] { return !SlideRunning(); });
    Login("编辑框EX1").SetCaption(input);
  }

  // The next button's click, and the forward slide let run to its end.
  void Next() {
    Raise("按钮EX_next", "click");
    WaitFor([] { return !SlideRunning(); });
  }

  static test_support::TestCertificateAuthority* ca_;
  static test_support::TlsIdentity* identity_;
  std::unique_ptr<Peer> qqPortrait, qqAvatar, baiduPanel, baiduPortrait;
};

test_support::TestCertificateAuthority* LoginTest::ca_ = nullptr;
test_support::TlsIdentity* LoginTest::identity_ = nullptr;

TEST_F(LoginTest, OpensOnTheAccountChoice) {
  EXPECT_EQ(Login("选择夹EX1").Number(rt::Prop::CurrentPage), 2);
  EXPECT_FALSE(Login("按钮EX_return").Visible());
  EXPECT_EQ(Login("按钮EX_next").Caption(), "下一步");
  EXPECT_EQ(Login("标签EX_提示").Caption(), "请选择登录方式");
}

TEST_F(LoginTest, AccountButtonsLeadToTheInputWithTheHintSlidIn) {
  struct Case {
    const char* button;
    const char* kind;
    const char* portraitLabel;
    const char* next;
  };
  const Case cases[] = {
      {"按钮EX_QQ登录", "登录QQ账号", "QQ头像", "下一步"},
      {"按钮EX_百度登录", "登录百度账号", "百度头像", "下一步"},
      // The local kind leaves the portrait label as it was.
      {"按钮EX_本地登录", "登录用户名", "QQ头像", "登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    TearDown();
    ASSERT_TRUE(rt::LoadWindow(kLogin));
    Raise(c.button, "click");
    EXPECT_EQ(Login("选择夹EX1").Number(rt::Prop::CurrentPage), 1);
    EXPECT_EQ(Login("标签EX_提示").Caption(), "登录无需密码哦");
    EXPECT_TRUE(SlideRunning());
    ASSERT_TRUE(WaitFor([] { return !SlideRunning(); }));
    EXPECT_EQ(Login("标签EX_提示").Number(rt::Prop::Left), 106);
    EXPECT_EQ(Login("标签EX_用户名").Caption(), c.kind);
    EXPECT_EQ(Login("标签EX4").Caption(), c.portraitLabel);
    EXPECT_EQ(Login("按钮EX_next").Caption(), c.next);
    EXPECT_EQ(Login("分组框EX_滚动").Number(rt::Prop::Left), 0);
  }
}

TEST_F(LoginTest, EmptyInputMakesNextDoNothing) {
  for (const char* button : {"按钮EX_本地登录", "按钮EX_QQ登录"}) {
    Choose(button, "");
    Raise("按钮EX_next", "click");
    EXPECT_FALSE(SlideRunning());
    EXPECT_TRUE(rt::IsWindowLoaded(kLogin));
    EXPECT_FALSE(rt::IsWindowLoaded("MainWindow"));
    EXPECT_FALSE(Login("按钮EX_return").Visible());
  }
  EXPECT_TRUE(qqPortrait->Targets().empty());
  EXPECT_EQ(Recorded("ID"), "<none>");
}

TEST_F(LoginTest, LocalLoginRecordsTheNameAsTypedWithTheDefaultAvatar) {
  Choose("按钮EX_本地登录", "  小 林  ");
  Raise("按钮EX_next", "click");
  EXPECT_EQ(UserNickname, "  小 林  ");
  EXPECT_NE(File("lvconfig.ini").find("ID=  小 林  \r\n"), std::string::npos) << File("lvconfig.ini");
  EXPECT_EQ(Recorded("TX"), rt::ProgramDir() + "/portrait.png");
  EXPECT_EQ(File("portrait.png"), std::string(res::Find("avatar_default.png")));
  EXPECT_EQ(UserAvatar.size(), res::Find("avatar_default.png").size());
  EXPECT_TRUE(rt::IsWindowLoaded("MainWindow"));
  rt::ProcessPendingMessages();
  EXPECT_FALSE(rt::IsWindowLoaded(kLogin));
}

// Blanks only, ASCII and full-width, as a person may type them: no name.
TEST_F(LoginTest, LocalNameOfBlanksIsNoName) {
  for (const char* name : {" ", "    ", "　", " 　 ", "　　"}) {
    SCOPED_TRACE(testing::PrintToString(name));
    Choose("按钮EX_本地登录", name);
    Raise("按钮EX_next", "click");
    rt::ProcessPendingMessages();
    EXPECT_TRUE(rt::IsWindowLoaded(kLogin));
    EXPECT_FALSE(rt::IsWindowLoaded("MainWindow"));
    EXPECT_EQ(Recorded("ID"), "<none>");
    EXPECT_FALSE(Exists("portrait.png"));
    EXPECT_TRUE(UserNickname.empty());
  }
}

// An avatar reply that is no portrait (a drawing format, a page, a picture of
// more pixels than a portrait takes, even one that would show scaled down) is
// neither shown nor kept: the account is recorded as after a failed download,
// the default avatar stands in and the portrait saved before (or none) stays.
TEST_F(LoginTest, AvatarThatIsNoShownPictureIsNeitherShownNorKept) {
  const char* box = reinterpret_cast<const char*>(u8"图片框EX_LOGO");
  const std::string svg =
      "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"140\" height=\"140\">"
      "<rect width=\"140\" height=\"140\" fill=\"red\"/></svg>";
  auto text = [](const test::ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const std::string before = Avatar();
  const struct {
    const char* name;
    std::string reply;
    bool kept;
  } cases[] = {
      {"SVG", svg, false},
      {"gzip-compressed SVG", Gzip(svg), false},
      {"an error page", "<html><body>502 Bad Gateway</body></html>", false},
      {"16384 x 16384 PNG", text(test::GreyPng(16384, 0x80)), false},
      {"9000 x 9000 JPEG under the reply's cap", text(test::GreyJpeg(9000, 0x80)), false},
      {"2049 x 2049 PNG", text(test::GreyPng(2049, 0x80)), false},
      {"40 frames of 2048 x 2048 in an animated PNG", text(test::AnimatedGreyPng(2048, {.frames = 40}, 0x80)), false},
      {"icon whose first picture is 16384 x 16384",
       text(test::IconHolding({test::GreyPng(16384, 0x80), test::GreyPng(16, 0x80)})), false},
      {"2048 x 2048 PNG", text(test::GreyPng(2048, 0x80)), true},
      {"4 frames of 1024 x 1024 in an animated PNG", text(test::AnimatedGreyPng(1024, {.frames = 4}, 0x80)), true},
  };
  Choose("按钮EX_本地登录", "x");  // the default avatar as the box paints it
  Login("图片框EX_LOGO").SetPicture(BuiltIn("avatar_default.png"));
  const test::DecodedPicture builtIn = test_support::PaintUnitAlone(box);
  ASSERT_GT(builtIn.width, 0);
  for (const auto& c : cases) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (earlier ? ", a portrait saved before" : ", no portrait before"));
      RestartQq();
      if (earlier) rt::WriteFile(rt::ProgramDir() + "/portrait.png", rt::Bytes(before.begin(), before.end()));
      qqPortrait->body = "portraitCallBack({\"7\":[0,1,2,3,4,5,\"小林\"]})";
      qqAvatar->body = c.reply;
      Choose("按钮EX_QQ登录", "7");
      Next();
      EXPECT_EQ(Recorded("ID"), "小林");
      // Sizes, not bytes: a failure would print the whole reply.
      EXPECT_EQ(UserAvatar.size(), c.kept ? c.reply.size() : 0u);
      if (c.kept) {
        EXPECT_EQ(File("portrait.png").size(), c.reply.size());
        continue;
      }
      EXPECT_EQ(Exists("portrait.png"), earlier);
      if (earlier) {
        EXPECT_EQ(File("portrait.png"), before);
      }
      EXPECT_EQ(test_support::PaintUnitAlone(box).pixels, builtIn.pixels);
    }
  }
}

// A configuration with no room left under its cap: the account a look-up
// found is shown but not recorded, and the user is told.
TEST_F(LoginTest, AnAccountThatIsNotSavedIsSaid) {
  test_support::AnswerMessageBoxes();
  const std::size_t size = File("lvconfig.ini").size();
  std::ofstream(rt::NativePath(ConfigPath()), std::ios::app | std::ios::binary)
      << "; " << std::string((1 << 20) - size - 4, 'x') << "\r\n";
  ASSERT_EQ(File("lvconfig.ini").size(), std::size_t{1} << 20);
  qqPortrait->body = "portraitCallBack({\"7\":[0,1,2,3,4,5,\"小林\"]})";
  qqAvatar->body = Avatar();
  const std::size_t mark = trace->Mark();
  Choose("按钮EX_QQ登录", "7");
  Next();
  EXPECT_EQ(Login("编辑框EX2").Caption(), "小林");
  EXPECT_EQ(Recorded("ID"), "<none>");
  const std::string traced = trace->Since(mark);
  EXPECT_NE(traced.find(Utf8(u8"msgbox 信息： 账号保存失败")), std::string::npos) << traced;
  EXPECT_NE(traced.find("[sign up] ID: over 1 MiB"), std::string::npos) << traced;
}

TEST_F(LoginTest, QqLoginSlidesLooksUpShowsRecordsAndOpensOnTheSecondClick) {
  qqPortrait->body = "portraitCallBack({\"10001\":[\"http://p/1\",1,2,3,4,5,\"小林\",0]})";
  const std::string picture = Avatar("BMP");  // kept in the format it came in
  qqAvatar->body = picture;
  Choose("按钮EX_QQ登录", "10001");
  Next();
  EXPECT_EQ(Login("分组框EX_滚动").Number(rt::Prop::Left), -368);
  EXPECT_TRUE(Login("按钮EX_return").Visible());
  EXPECT_TRUE(Login("图片框EX5").Visible());
  EXPECT_EQ(Login("按钮EX_next").Caption(), "登录");
  EXPECT_EQ(Login("编辑框EX2").Caption(), "小林");
  EXPECT_EQ(Recorded("ID"), "小林");
  EXPECT_EQ(Recorded("TX"), rt::ProgramDir() + "/portrait.png");
  EXPECT_EQ(File("portrait.png"), picture);
  EXPECT_EQ(qqPortrait->Targets(), std::vector<std::string>{"/fcg-bin/cgi_get_portrait.fcg?uins=10001"});
  EXPECT_EQ(qqAvatar->Targets(), std::vector<std::string>{"/g?b=qq&nk=10001&s=140"});
  EXPECT_FALSE(rt::IsWindowLoaded("MainWindow"));

  Raise("按钮EX_next", "click");
  EXPECT_TRUE(rt::IsWindowLoaded("MainWindow"));
  EXPECT_EQ(qqPortrait->Targets().size(), 1u);
}

TEST_F(LoginTest, ReturnSlidesBackAndAnotherNumberIsLookedUp) {
  qqPortrait->body = "portraitCallBack({\"10001\":[0,1,2,3,4,5,\"first\"],\"20002\":[0,1,2,3,4,5,\"second\"]})";
  qqAvatar->body = Avatar();
  Choose("按钮EX_QQ登录", "10001");
  Next();
  ASSERT_EQ(Recorded("ID"), "first");

  Raise("按钮EX_return", "click");
  ASSERT_TRUE(WaitFor([] { return !SlideRunning(); }));
  EXPECT_EQ(Login("分组框EX_滚动").Number(rt::Prop::Left), 0);
  EXPECT_FALSE(Login("按钮EX_return").Visible());
  EXPECT_FALSE(Login("图片框EX5").Visible());
  EXPECT_EQ(Login("按钮EX_next").Caption(), "下一步");

  Login("编辑框EX1").SetCaption("20002");
  Next();
  EXPECT_EQ(Recorded("ID"), "second");
  EXPECT_EQ(Login("编辑框EX2").Caption(), "second");
  EXPECT_EQ(qqAvatar->Targets().back(), "/g?b=qq&nk=20002&s=140");
  EXPECT_TRUE(rt::IsWindowLoaded(kLogin));
}

TEST_F(LoginTest, QqReplies) {
  struct Case {
    const char* what;
    std::optional<std::string> reply;
    rt::Text input;
    rt::Text nickname;  // "" when nothing may be shown or recorded
  };
  const Case cases[] = {
      {"nickname holding a )", "portraitCallBack({\"7\":[0,1,2,3,4,5,\"小(林)\",0]})", "7", "小(林)"},
      {"GBK nickname as received", "portraitCallBack({\"7\":[0,1,2,3,4,5,\"澄翎\"]})\n", "7", "澄翎"},
      {"too short an array", "portraitCallBack({\"7\":[0,1]})", "7", ""},
      {"no member for the number", "portraitCallBack({\"8\":[0,1,2,3,4,5,\"x\"]})", "7", ""},
      {"no callback marker", "{\"7\":[0,1,2,3,4,5,\"x\"]}", "7", ""},
      {"not JSON", "portraitCallBack(alert(1))", "7", ""},
      {"nickname of spaces", "portraitCallBack({\"7\":[0,1,2,3,4,5,\" 　 \"]})", "7", ""},
      {"no reply", std::nullopt, "7", ""},
      // A look-up's JSON is well under a kilobyte: a reply past 64 KB is
      // refused unread, though it holds a nickname.
      {"reply past its cap",
       "portraitCallBack({\"7\":[0,1,2,3,4,5,\"big\"],\"pad\":\"" + std::string(64 * 1024, 'x') + "\"})", "7", ""},
      {"long reply within its cap",
       "portraitCallBack({\"7\":[0,1,2,3,4,5,\"long\"],\"pad\":\"" + std::string(60 * 1024, 'x') + "\"})", "7",
       "long"},
      // The number is one quoted name: it cannot reach into the document.
      {"number with a quote",
       "portraitCallBack({\"1']||da['k\":[0,1,2,3,4,5,\"named\"],\"1\":\"x\",\"k\":[0,1,2,3,4,5,\"other\"]})",
       "1']||da['k", "named"},
      {"number with both quotes", "portraitCallBack({\"a'\\\"b\":[0,1,2,3,4,5,\"x\"]})", "a'\"b", ""},
      // A lead byte before a quote must not end the script literal that
      // carries the reply: the code after it stays data.
      {"reply that tries to run",
       "portraitCallBack(X\x81\"+(da={'12345':[0,0,0,0,0,0,'inj'+'ected'+6*7]}));//)", "12345", ""},
      {"reply that tries to run, user-defined lead",
       "portraitCallBack(X\xA1\x5C\"+(da={'12345':[0,0,0,0,0,0,'inj'+'ected'+6*7]}));//)", "12345", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartQq();
    qqPortrait->body = c.reply;
    qqAvatar->body = Avatar();
    Choose("按钮EX_QQ登录", c.input);
    Next();
    EXPECT_EQ(Login("按钮EX_next").Caption(), "登录");
    if (c.nickname.empty()) {
      EXPECT_EQ(Recorded("ID"), "<none>");
      EXPECT_FALSE(Exists("portrait.png"));
      EXPECT_EQ(Login("编辑框EX2").Caption(), "");
    } else {
      EXPECT_EQ(Recorded("ID"), c.nickname);
      EXPECT_EQ(Login("编辑框EX2").Caption(), c.nickname);
      EXPECT_EQ(File("portrait.png"), Avatar());
    }
    // The picture is fetched whatever the reply held.
    EXPECT_EQ(qqAvatar->Targets().back(), "/g?b=qq&nk=" + c.input + "&s=140");
  }
}

TEST_F(LoginTest, QqNumbersGoIntoTheAddressesUntrimmed) {
  qqPortrait->body = "portraitCallBack({\" 10001\":[0,1,2,3,4,5,\"spaced\"]})";
  Choose("按钮EX_QQ登录", " 10001");
  Next();
  // The web request escapes spaces, and only them, as a request line needs.
  EXPECT_EQ(qqPortrait->Targets(), std::vector<std::string>{"/fcg-bin/cgi_get_portrait.fcg?uins=%2010001"});
  EXPECT_EQ(qqAvatar->Targets(), std::vector<std::string>{"/g?b=qq&nk=%2010001&s=140"});
  EXPECT_EQ(Recorded("ID"), "spaced");
}

TEST_F(LoginTest, QqNumberOfSpacesOnlySlidesButAsksNothing) {
  Choose("按钮EX_QQ登录", " 　 ");
  Next();
  EXPECT_EQ(Login("分组框EX_滚动").Number(rt::Prop::Left), -368);
  EXPECT_EQ(Login("按钮EX_next").Caption(), "登录");
  EXPECT_TRUE(qqPortrait->Targets().empty());
  EXPECT_TRUE(qqAvatar->Targets().empty());
  EXPECT_EQ(Recorded("ID"), "<none>");
}

TEST_F(LoginTest, BaiduReplies) {
  struct Case {
    const char* what;
    std::optional<std::string> reply;
    const char* portraitTarget;
    rt::Text nickname;
  };
  const Case cases[] = {
      {"UTF-8 JSON", Utf8(u8"{\"data\":{\"portrait_h\":\"a1b2\",\"name_show\":\"小林\"}}"),
       "/sys/portraitl/item/a1b2", "小林"},
      {"no portrait id", Utf8(u8"{\"data\":{\"name_show\":\"澄翎\"}}"), "/sys/portraitl/item/", "澄翎"},
      {"no name", "{\"data\":{\"portrait_h\":\"a1b2\"}}", "/sys/portraitl/item/a1b2", ""},
      {"no data", "{\"error\":1}", "/sys/portraitl/item/", ""},
      {"no reply", std::nullopt, "/sys/portraitl/item/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart("BaiduPanel", *baiduPanel, "BaiduPortrait", *baiduPortrait);
    baiduPanel->body = c.reply;
    baiduPortrait->body = "";  // a picture that did not come: recorded all the same
    Choose("按钮EX_百度登录", "小林 x");
    Next();
    // The name's GBK bytes, as typed; the web request escapes only the space.
    EXPECT_EQ(baiduPanel->Targets().back(), "/home/get/panel?ie=utf-8&un=小林%20x");
    EXPECT_EQ(baiduPortrait->Targets().back(), c.portraitTarget);
    EXPECT_EQ(Login("标签EX4").Caption(), "百度头像");
    if (c.nickname.empty()) {
      EXPECT_EQ(Recorded("ID"), "<none>");
      EXPECT_FALSE(Exists("portrait.png"));
    } else {
      EXPECT_EQ(Recorded("ID"), c.nickname);
      EXPECT_EQ(Login("编辑框EX2").Caption(), c.nickname);
      EXPECT_FALSE(Exists("portrait.png"));  // nothing empty is saved
    }
  }
}

// A watcher hooked into the login window: `look` runs at every message of
// the test's own, which keeps coming while `look` asks for more. Posted
// before a click, it runs inside the look-up's waits.
bool (*look)() = nullptr;
unsigned lookMessage = 0;
rt::WindowProc loginProc = nullptr;

std::intptr_t Watcher(std::intptr_t hwnd, unsigned msg, std::uintptr_t w, std::intptr_t l) {
  if (msg != lookMessage) return rt::CallWindowProc(loginProc, hwnd, msg, w, l);
  if (look && look()) rt::PostWindowMessage(hwnd, lookMessage, 0, 0);
  return 0;
}

void Watch(bool (*each)()) {
  const std::intptr_t hwnd = Login("").WindowHandle();
  lookMessage = rt::RegisterWindowMessage("login test look");
  loginProc = rt::SetWindowProc(hwnd, Watcher);
  look = each;
  rt::PostWindowMessage(hwnd, lookMessage, 0, 0);
}

// Clicks on the next button while the look-up waits are ignored: one at
// once (下一步: a second look-up would start inside the first) and one when
// the slide has turned it into 登录 (the window would go while the look-up
// still writes to it).
int clicksDuringLookUp = 0;

bool ClickNextDuringTheLookUp() {
  const bool confirm = Login("按钮EX_next").Caption() == "登录";
  if (clicksDuringLookUp == 0 || confirm) {
    ++clicksDuringLookUp;
    Raise("按钮EX_next", "click");
  }
  return !confirm;
}

TEST_F(LoginTest, NextIsIgnoredWhileALookUpRuns) {
  qqPortrait->body = "portraitCallBack({\"5\":[0,1,2,3,4,5,\"waiting\"]})";
  Choose("按钮EX_QQ登录", "5");
  Watch(ClickNextDuringTheLookUp);
  Raise("按钮EX_next", "click");
  look = nullptr;
  EXPECT_GE(clicksDuringLookUp, 1);
  EXPECT_EQ(qqPortrait->Targets().size(), 1u);
  EXPECT_TRUE(rt::IsWindowLoaded(kLogin));
  EXPECT_FALSE(rt::IsWindowLoaded("MainWindow"));
  EXPECT_EQ(Recorded("ID"), "waiting");
  EXPECT_EQ(Login("编辑框EX2").Caption(), "waiting");
}

// While a look-up waits, the window handles its messages: a peer answers only
// after the main thread has run something for it, and a window closed in the
// wait gets nothing shown or recorded (nor a second request).
TEST_F(LoginTest, WindowHandlesMessagesWhileALookUpWaits) {
  const struct {
    const char* what;
    bool portraitPeerActs;  // else the picture's peer
    bool closes;
  } cases[] = {
      {"the main thread answers the peer", false, false},
      {"closed while the nickname is looked up", true, true},
      {"closed while the picture comes", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RestartQq();
    qqPortrait->body = "portraitCallBack({\"5\":[0,1,2,3,4,5,\"waited\"]})";
    qqAvatar->body = Avatar();
    // Blocks until the main thread has run it: a main thread that does not
    // process messages lets the request time out first.
    auto act = c.closes ? std::function<void()>([] { rt::DestroyWindow(kLogin); })
                        : std::function<void()>([] { rt::RunOnMainThread([] {}); });
    (c.portraitPeerActs ? qqPortrait : qqAvatar)->beforeAnswer = act;
    const std::size_t picturesAsked = qqAvatar->Targets().size();
    Choose("按钮EX_QQ登录", "5");
    Raise("按钮EX_next", "click");
    qqPortrait->beforeAnswer = nullptr;
    qqAvatar->beforeAnswer = nullptr;
    EXPECT_EQ(qqAvatar->Targets().size() - picturesAsked, c.portraitPeerActs ? 0u : 1u);
    if (c.closes) {
      EXPECT_FALSE(rt::IsWindowLoaded(kLogin));
      EXPECT_EQ(Recorded("ID"), "<none>");
      EXPECT_FALSE(Exists("portrait.png"));
    } else {
      EXPECT_EQ(Recorded("ID"), "waited");
      EXPECT_EQ(File("portrait.png"), Avatar());
      EXPECT_EQ(Login("编辑框EX2").Caption(), "waited");
    }
  }
}

// The return button never shows without its backdrop while the forward
// slide runs: looked at on every message handled during the slide.
int slideLooks = 0;
bool bareReturnButton = false;

bool LookAtTheSlide() {
  if (SlideRunning()) {
    ++slideLooks;
    if (!Login("按钮EX_return").Visible() || !Login("图片框EX5").Visible()) bareReturnButton = true;
  }
  return true;
}

TEST_F(LoginTest, ReturnButtonShowsWithItsBackdropDuringTheSlide) {
  qqPortrait->body = "portraitCallBack({\"5\":[0,1,2,3,4,5,\"sliding\"]})";
  Choose("按钮EX_QQ登录", "5");
  Watch(LookAtTheSlide);
  Raise("按钮EX_next", "click");
  WaitFor([] { return !SlideRunning(); });
  look = nullptr;
  EXPECT_GT(slideLooks, 0);
  EXPECT_FALSE(bareReturnButton);
  EXPECT_TRUE(Login("按钮EX_return").Visible());
  EXPECT_TRUE(Login("图片框EX5").Visible());
}

std::unique_ptr<test::TempDir> programDir;

// Ends without tearing the application object down behind Qt's back, and
// without the layer's release hooks: GDI+'s shutdown ends fontconfig while
// Qt still holds its caches, which aborts the process.
int RunTests() {
  InitAllGlobals();
  RegisterLoginWindowHandlers();
  const int result = RUN_ALL_TESTS();
  FreeAllGlobals();
  trace.reset();
  programDir.reset();
  std::fflush(nullptr);
  std::_Exit(test::ExitStatus(result));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  trace = std::make_unique<test::TraceCapture>();
  programDir = std::make_unique<test::TempDir>();
  setenv("ASSISTANT_PROGRAM_DIR", programDir->Path().c_str(), 1);
  test_support::UseRuntimeDirIn(programDir->Path());
  rt::Run(argc, argv, RunTests);
}
