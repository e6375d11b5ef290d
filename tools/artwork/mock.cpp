#include "kit.h"
#include "preview.h"

namespace artwork {

namespace {

using namespace palette;

const QPoint kPage(10, 12);

class Mock {
 public:
  Mock(QPainter& p, const Drawn& pictures) : p_(p), pictures_(pictures) {}

  void Put(const QString& name, QPoint at) { p_.drawImage(at, pictures_.at(name)); }
  void PutScaled(const QString& name, QRect box) { p_.drawImage(box, pictures_.at(name)); }
  void Text(QRect box, const char* text, int size, QColor color,
            int flags = Qt::AlignLeft | Qt::AlignVCenter, QFont::Weight weight = QFont::Normal) {
    DrawText(p_, box, QString::fromUtf8(text), Font(size, weight), color, flags | Qt::TextWordWrap);
  }

  void Window(const QString& skin, const QString& current) {
    Put("main_frame.png", {0, 0});
    Put(skin, kPage);
    const char* ids[] = {"home", "chat", "tools", "settings", "about"};
    const int lefts[] = {10, 194, 378, 562, 744};
    for (int i = 0; i < 5; ++i) {
      const QString id = ids[i];
      Put("nav_" + id + (id == current ? "_down.png" : "_normal.png"), {lefts[i], 539});
    }
    Put("btn_close.png", {906, 23});
    Put("btn_min.png", {882, 23});
    Put("btn_skin.png", {853, 22});
  }

  void Home() {
    const QPoint o = kPage;
    PutScaled("logo.png", QRect(o + QPoint(4, 4), QSize(32, 32)));
    Text(QRect(o + QPoint(40, 10), QSize(128, 20)), "澄翎助手 0.1beta", 14, kInk);
    PutScaled("avatar_default.png", QRect(o + QPoint(94, 84), QSize(100, 100)));
    Text(QRect(o + QPoint(222, 84), QSize(600, 100)), "下午好，小林\n今天也要元气满满", 26, kInk,
         Qt::AlignLeft | Qt::AlignVCenter, QFont::Medium);
    Text(QRect(o + QPoint(94, 212), QSize(728, 136)),
         "生活不是等待风暴过去，而是学会在雨中翩翩起舞。", 18, kInkSoft);
    Put("combo_box.png", o + QPoint(94, 380));
    Text(QRect(o + QPoint(106, 380), QSize(40, 40)), "本地", 15, kInk);
    Put("search_box.png", o + QPoint(166, 380));
    Put("search_button.png", o + QPoint(734, 380));
    Text(QRect(o + QPoint(734, 380), QSize(88, 40)), "搜索", 15, Qt::white, Qt::AlignCenter);
  }

  void Toolbox() {
    const QPoint g = kPage + QPoint(0, 132);
    Put("group_panel.png", g);
    Text(QRect(g + QPoint(422, 5), QSize(76, 40)), "所有工具", 16, kInk, Qt::AlignCenter, QFont::Medium);
    Text(QRect(g + QPoint(499, 5), QSize(91, 40)), "-暂不开放", 14, kInkFaint);
    const int xs[] = {0, 230, 460, 690};
    for (int row = 0; row < 2; ++row) {
      for (int i = 0; i < 4; ++i) {
        Put(row == 0 && i == 1 ? "tile_placeholder_hover.png" : "tile_placeholder.png",
            g + QPoint(xs[i], row == 0 ? 45 : 147));
      }
    }
    Put("arrow_left.png", g + QPoint(0, 122));
    Put("arrow_right.png", g + QPoint(888, 122));
    Text(QRect(g + QPoint(422, 253), QSize(76, 40)), "常用工具", 16, kInk, Qt::AlignCenter, QFont::Medium);
    const char* ids[] = {"music", "news", "password", "ocr"};
    const char* labels[] = {"随便听听", "每日新闻", "密码管理", "截图翻译"};
    const int label_x[] = {95, 324, 554, 783};
    for (int i = 0; i < 4; ++i) {
      Put(QString("launcher_") + ids[i] + (i == 2 ? "_hover.png" : ".png"), g + QPoint(xs[i], 293));
      Text(QRect(g + QPoint(label_x[i], 309), QSize(60, 55)), labels[i], 15, kInk);
    }
  }

  void Settings() {
    const QPoint g = kPage + QPoint(0, 132);
    Put("group_panel.png", g);
    const char* ids[] = {"basic", "advanced", "independent"};
    const char* labels[] = {"基本设置", "高级设置", "独立设置"};
    for (int i = 0; i < 3; ++i) {
      Put(QString("settings_") + ids[i] + (i == 0 ? "_down.png" : "_normal.png"), g + QPoint(0, 62 * i));
      Text(QRect(g + QPoint(46, 7 + 62 * i), QSize(76, 48)), labels[i], 15, i == 0 ? kInk : kInkSoft);
    }
    Put("settings_side.png", g + QPoint(0, 184));
    Put("dot.png", g + QPoint(34, 21));
    Text(QRect(g + QPoint(194, 18), QSize(68, 25)), "基本设置", 16, kInk, Qt::AlignLeft | Qt::AlignVCenter,
         QFont::Medium);
    Put("settings_icon.png", kPage + QPoint(47, 41));
    Text(QRect(kPage + QPoint(116, 45), QSize(434, 48)), "软件设置", 24, kInk,
         Qt::AlignLeft | Qt::AlignVCenter, QFont::Medium);
    const QPoint sub = g + QPoint(153, 6);
    Put("settings_tile.png", sub + QPoint(25, 41));
    Put("settings_tile.png", sub + QPoint(120, 41));
    Text(QRect(sub + QPoint(25, 96), QSize(84, 24)), "采集日志", 13, kInkSoft, Qt::AlignCenter);
    Text(QRect(sub + QPoint(120, 96), QSize(84, 24)), "无盘超级退出", 13, kInkSoft, Qt::AlignCenter);
  }

 private:
  QPainter& p_;
  const Drawn& pictures_;
};

}  // namespace

QImage WindowMock(const Drawn& pictures) {
  constexpr int kGap = 30;
  QImage image(940, 3 * 621 + 2 * kGap, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x8C, 0x99, 0xA6));
  QPainter p(&image);
  Prepare(p);
  Mock mock(p, pictures);
  mock.Window("skin_a.png", "home");
  mock.Home();
  p.translate(0, 621 + kGap);
  mock.Window("skin_c.png", "tools");
  mock.Toolbox();
  p.translate(0, 621 + kGap);
  mock.Window("skin_f.png", "settings");
  mock.Settings();
  return image;
}

}  // namespace artwork
