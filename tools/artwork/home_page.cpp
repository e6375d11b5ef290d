// The home page's search row: the choice box, the text field and the button
// sit side by side (94, 166 and 734 on the page) and read as one control.

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr qreal kRadius = 10;

// A rectangle whose left and/or right corners are rounded.
QPainterPath Field(const QRectF& r, bool round_left, bool round_right) {
  QPainterPath path;
  const qreal left = round_left ? kRadius : 0;
  const qreal right = round_right ? kRadius : 0;
  path.moveTo(r.left() + left, r.top());
  path.lineTo(r.right() - right, r.top());
  path.quadTo(r.right(), r.top(), r.right(), r.top() + right);
  path.lineTo(r.right(), r.bottom() - right);
  path.quadTo(r.right(), r.bottom(), r.right() - right, r.bottom());
  path.lineTo(r.left() + left, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - left);
  path.lineTo(r.left(), r.top() + left);
  path.quadTo(r.left(), r.top(), r.left() + left, r.top());
  path.closeSubpath();
  return path;
}

QImage ComboBox() {
  QImage image = NewImage(72, 40);
  QPainter p(&image);
  Prepare(p);
  const QRectF r(0.5, 0.5, 72, 39);
  p.fillPath(Field(r, true, false), kSurfaceDim);
  p.setPen(QPen(kLineStrong, 1));
  p.drawPath(Field(r, true, false));
  p.fillRect(QRectF(71, 10, 1, 20), kLine);
  DrawIcon(p, Icon::kChevronDown, QRectF(52, 13, 14, 14), kInkSoft, 2.2);
  return image;
}

QImage SearchBox() {
  QImage image = NewImage(568, 40);
  QPainter p(&image);
  p.fillRect(QRectF(0, 0, 568, 40), kSurface);
  p.fillRect(QRectF(0, 0, 568, 1), kLineStrong);
  p.fillRect(QRectF(0, 39, 568, 1), kLineStrong);
  // A hint of depth under the top edge.
  p.fillRect(QRectF(0, 1, 568, 3), Vertical(QRectF(0, 1, 568, 3), WithAlpha(kInk, 14),
                                            WithAlpha(kInk, 0)));
  return image;
}

QImage SearchButton(bool hover) {
  QImage image = NewImage(88, 40);
  QPainter p(&image);
  Prepare(p);
  const QRectF r(0, 0, 87.5, 40);
  QLinearGradient fill(r.topLeft(), r.bottomRight());
  fill.setColorAt(0, hover ? kAccent.lighter(110) : kAccent);
  fill.setColorAt(1, hover ? kAccentBlue.lighter(110) : kAccentBlue);
  p.fillPath(Field(r, false, true), fill);
  p.fillPath(Field(r.adjusted(0, 0, 0, -20), false, true),
             Vertical(r, WithAlpha(Qt::white, 40), WithAlpha(Qt::white, 0)));
  return image;
}

const Register kPictures{
    {"combo_box.png", {72, 40}, ComboBox},
    {"search_box.png", {568, 40}, SearchBox},
    {"search_button.png", {88, 40}, [] { return SearchButton(false); }},
    {"search_button_hover.png", {88, 40}, [] { return SearchButton(true); }},
};

}  // namespace
}  // namespace artwork
