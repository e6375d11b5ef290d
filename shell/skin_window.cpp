#include "skin_window.h"

#include <utility>

#include "built_in.h"
#include "config.h"
#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/msgbox.h"
#include "platform/runtime/picture_file.h"
#include "platform/runtime/window.h"
#include "skins/skin_background.h"

namespace {

constexpr char kSection[] = "Lumvale helper";

rt::Unit Skin(const char* unit) { return rt::Unit("SkinWindow", unit); }
rt::Unit SkinButton() { return rt::Unit("MainWindow", "按钮EX_换肤"); }
rt::Unit PageControl() { return rt::Unit("MainWindow", "选择夹EX_主体"); }

struct BuiltInSkin {
  const char* thumbnail;
  const char* picture;
  const char* id;
};

void Apply(const BuiltInSkin& skin) {
  const rt::Unit mark = Skin("图片框EX_选中");
  mark.SetVisible(true);
  // The thumbnail lies in the group box, the mark in the window.
  const rt::Unit thumbnail = Skin(skin.thumbnail);
  mark.SetNumber(rt::Prop::Left, thumbnail.Number(rt::Prop::Left) + 31);
  mark.SetNumber(rt::Prop::Top, thumbnail.Number(rt::Prop::Top) + 26);
  PageControl().SetPicture(BuiltIn(skin.picture));
  SkinButton().SetHighlight(false);
  Skin("").SetVisible(false);
  // A choice that is not saved still shows for this run; the writer traces why.
  WriteConfig(kSection, "skin", skin.id);
  ClearCustomSkin();
}

}  // namespace

void RegisterSkinHandlers() {
  rt::RegisterHandlers({
      {"OnSkinButtonClick", OnSkinButtonClick},
      {"OnSkinWindowLostFocus", OnSkinWindowLostFocus},
      {"OnSkinWindowClose", OnSkinWindowClose},
      {"OnSkinWindowKey", OnSkinWindowKey},
      {"OnSkinCityClick", OnSkinCityClick},
      {"OnSkinHummingbirdClick", OnSkinHummingbirdClick},
      {"OnSkinGemClick", OnSkinGemClick},
      {"OnSkinAuroraClick", OnSkinAuroraClick},
      {"OnSkinDayClick", OnSkinDayClick},
      {"OnSkinNightClick", OnSkinNightClick},
      {"OnCustomSkinClick", OnCustomSkinClick},
  });
}

void OnSkinButtonClick() {
  SkinButton().SetHighlight(true);
  const rt::Unit main("MainWindow"), window("SkinWindow");
  window.SetNumber(rt::Prop::Left, main.Number(rt::Prop::Left) + 678);
  window.SetNumber(rt::Prop::Top, main.Number(rt::Prop::Top) + 40);
  window.SetVisible(true);
}

void OnSkinWindowLostFocus() {
  SkinButton().SetHighlight(false);
  Skin("").SetVisible(false);
}

void OnSkinWindowClose() { OnSkinWindowLostFocus(); }

int OnSkinWindowKey(const rt::EventArgs& args) {
  constexpr long long kEscape = 0x1B;
  if (args.a == kEscape) OnSkinWindowClose();
  return 0;
}

int OnSkinCityClick(const rt::EventArgs&) {
  ApplySkinA();
  return 0;
}
int OnSkinHummingbirdClick(const rt::EventArgs&) {
  ApplySkinB();
  return 0;
}
int OnSkinGemClick(const rt::EventArgs&) {
  ApplySkinC();
  return 0;
}
int OnSkinAuroraClick(const rt::EventArgs&) {
  ApplySkinD();
  return 0;
}
int OnSkinDayClick(const rt::EventArgs&) {
  ApplySkinE();
  return 0;
}
int OnSkinNightClick(const rt::EventArgs&) {
  ApplySkinF();
  return 0;
}

void ApplySkinA() { Apply({"图片框EX_城市", "skin_a.png", "skin_a"}); }
void ApplySkinB() { Apply({"图片框EX_蜂鸟", "skin_b.png", "skin_b"}); }
void ApplySkinC() { Apply({"图片框EX_宝石", "skin_c.png", "skin_c"}); }
void ApplySkinD() { Apply({"图片框EX_极光", "skin_d.jpg", "skin_d"}); }
void ApplySkinE() { Apply({"图片框EX_day", "skin_e.png", "skin_e"}); }
void ApplySkinF() { Apply({"图片框EX_night", "skin_f.png", "skin_f"}); }

void ClearCustomSkin() { WriteConfig(kSection, "skin1", ""); }

void OnCustomSkinClick() {
  const rt::Unit dialog = Skin("通用对话框1");
  dialog.Call("SetFilter", {rt::Text(" 图片文件|*.png;*.jpg")});
  const bool chosen = rt::AsNumber(dialog.Call("Open")) != 0;
  rt::ProcessPendingMessages();
  if (!chosen) return;
  CustomSkinPath = rt::AsText(dialog.Call("FileName"));
  Skin("图片框EX_选中").SetVisible(false);
  ComposeSkinBackground(rt::ReadPictureFile(CustomSkinPath));
  WriteConfig(kSection, "skin1", CustomSkinPath);
}

void ApplySavedSkin() {
  AwaitDefaultConfig();
  const rt::Bytes custom = rt::ReadPictureFile(rt::ReadIni(ConfigPath(), kSection, "skin1", ""));
  if (!custom.empty()) {
    Skin("图片框EX_选中").SetVisible(false);
    ComposeSkinBackground(custom);
    return;
  }
  SkinId = rt::ReadIni(ConfigPath(), kSection, "skin", "");
  using Applier = void (*)();
  const std::pair<const char*, Applier> appliers[] = {
      {"skin_a", ApplySkinA}, {"skin_b", ApplySkinB}, {"skin_c", ApplySkinC},
      {"skin_d", ApplySkinD}, {"skin_e", ApplySkinE}, {"skin_f", ApplySkinF},
  };
  for (const auto& [id, apply] : appliers) {
    if (SkinId == id) {
      apply();
      return;
    }
  }
  ShowUnknownSkinError();
}

void ApplySavedSkinThread() { ApplySavedSkin(); }

void ShowUnknownSkinError() { rt::MessageBox("未知错误", 0); }
