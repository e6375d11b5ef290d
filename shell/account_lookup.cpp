#include "account_lookup.h"

#include "built_in.h"
#include "config.h"
#include "globals.h"
#include "login_window.h"
#include "platform/imaging/image.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "services/text_helpers.h"
#include "services/text_search.h"
#include "services/web_request.h"

namespace {

const char kLogin[] = "LoginWindow";

rt::Unit Login(const char* unit) { return rt::Unit(kLogin, unit); }

// A service's reply is refused past its cap, before anything reads it: an
// account's JSON is well under a kilobyte, a portrait some kilobytes.
constexpr std::size_t kMaxJsonReplyBytes = std::size_t{64} << 10;
constexpr std::size_t kMaxPictureReplyBytes = std::size_t{1} << 20;
constexpr long long kMaxPortraitPixels = 2048 * 2048;

struct Service {
  const char* key;
  const char* builtIn;
  std::size_t replyCap;
};
const Service kQqPortrait{"QQPortrait", "https://r.qzone.qq.com", kMaxJsonReplyBytes};
const Service kQqAvatar{"QQAvatar", "http://q1.qlogo.cn", kMaxPictureReplyBytes};
const Service kBaiduPanel{"BaiduPanel", "http://tieba.baidu.com", kMaxJsonReplyBytes};
const Service kBaiduPortrait{"BaiduPortrait", "http://tb.himg.baidu.com", kMaxPictureReplyBytes};

// The input goes into the address as typed: not trimmed, not percent-encoded.
rt::Bytes Get(const Service& service, const rt::Text& pathAndQuery) {
  return services::WebRequest(rt::ReadIni(ConfigPath(), "lookup", service.key, service.builtIn) + pathAndQuery, 0,
                              {}, std::nullopt, nullptr, {}, nullptr, false, {}, {}, true, service.replyCap);
}

// The member named by the number as a quoted path name. The quote is one the
// number does not hold, so the number stays one name; the document refuses a
// name that would still need escaping (a backslash, a line break, both quotes).
rt::Text QqNicknamePath(const rt::Text& number) {
  const char quote = number.find('\'') == rt::Text::npos ? '\'' : '"';
  return "[" + rt::Text(1, quote) + number + rt::Text(1, quote) + "][6]";
}

// The JSON inside "portraitCallBack(...)": up to the reply's last ")", so that
// a ")" in a nickname does not cut the JSON short. (A ")" byte is never the
// second byte of a GBK character.)
rt::Text JsonOfJsonp(const rt::Text& reply) {
  const rt::Text opening = "portraitCallBack(";
  const std::size_t begin = services::FindText(reply, opening, 0);
  if (begin == rt::Text::npos) return {};
  const std::size_t from = begin + opening.size();
  const std::size_t end = reply.rfind(')');
  if (end == rt::Text::npos || end < from) return {};
  return reply.substr(from, end - from);
}

// The window processes its messages while a look-up waits; once it has been
// closed, or the user has gone back from this look-up, the answer is let go.
bool Unwanted(int asked) { return !rt::IsWindowLoaded(kLogin) || CurrentLookup() != asked; }

// Steps shared by both kinds once the nickname is known: wait, then show and
// record the account unless the nickname is blank. A reply that is no
// portrait counts as a failed download: nothing of it is shown or kept, the
// default avatar stands in the box and the saved portrait (or none) stays.
void ShowAndRecord(int asked) {
  rt::ProcessPendingMessages();
  rt::WaitProcessing(1200);
  if (Unwanted(asked) || services::TrimSpaces(UserNickname).empty()) return;
  if (!IsPortrait(UserAvatar)) UserAvatar.clear();
  Login("图片框EX_LOGO").SetPicture(UserAvatar.empty() ? BuiltIn("avatar_default.png") : UserAvatar);
  Login("编辑框EX2").SetCaption(UserNickname);
  RecordAccount();
  if (!UserAvatar.empty()) rt::WriteFile(rt::ProgramDir() + "/portrait.png", UserAvatar);
  rt::ProcessPendingMessages();
}

}  // namespace

bool IsPortrait(const rt::Bytes& picture) { return img::IsShownPictureWithin(picture, kMaxPortraitPixels); }

void LookupQqAccount() {
  const int asked = CurrentLookup();
  const rt::Text number = Login("编辑框EX1").Caption();
  if (services::TrimSpaces(number).empty()) return;
  LastLookupReply = rt::ToText(Get(kQqPortrait, "/fcg-bin/cgi_get_portrait.fcg?uins=" + number));
  if (Unwanted(asked)) return;
  LookupJson->Parse(JsonOfJsonp(LastLookupReply));
  UserAvatar = Get(kQqAvatar, "/g?b=qq&nk=" + number + "&s=140");
  UserNickname = LookupJson->GetText(QqNicknamePath(number));
  ShowAndRecord(asked);
}

void LookupBaiduAccount() {
  const int asked = CurrentLookup();
  const rt::Text name = Login("编辑框EX1").Caption();
  LastLookupReply = services::Utf8ToGbk(Get(kBaiduPanel, "/home/get/panel?ie=utf-8&un=" + name));
  if (Unwanted(asked)) return;
  LookupJson->Parse(LastLookupReply);
  const rt::Text portraitId = LookupJson->GetText("data.portrait_h");
  UserAvatar = Get(kBaiduPortrait, "/sys/portraitl/item/" + portraitId);
  UserNickname = LookupJson->GetText("data.name_show");
  ShowAndRecord(asked);
}
