#include <QFontMetricsF>

#include <algorithm>
#include <vector>

#include "kit.h"
#include "preview.h"

namespace artwork {

namespace {
constexpr int kSheetWidth = 2000;
constexpr int kGap = 24;
constexpr int kCaption = 20;

// A checkerboard shows where a picture is transparent.
void Checker(QPainter& p, const QRect& r) {
  p.fillRect(r, QColor(0xE9, 0xEC, 0xEF));
  for (int y = r.top(); y < r.bottom(); y += 8) {
    for (int x = r.left() + ((y - r.top()) / 8 % 2) * 8; x < r.right(); x += 16) {
      p.fillRect(QRect(x, y, 8, 8).intersected(r), QColor(0xD6, 0xDB, 0xE0));
    }
  }
}
}  // namespace

QImage ContactSheet(const Drawn& pictures) {
  // Tallest first, then by name, packed in rows (shelves).
  std::vector<const Drawn::value_type*> order;
  for (const auto& entry : pictures) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
    return a->second.height() > b->second.height();
  });
  const QFont font = Font(12);
  const QFontMetricsF metrics(font);
  std::vector<QPoint> places;
  int x = kGap, y = kGap, row_height = 0;
  for (const auto* entry : order) {
    const int width = std::max(entry->second.width(),
                               int(metrics.horizontalAdvance(entry->first)) + 4);
    if (x + width + kGap > kSheetWidth && x > kGap) {
      x = kGap;
      y += row_height + kCaption + kGap;
      row_height = 0;
    }
    places.push_back({x, y});
    x += width + kGap;
    row_height = std::max(row_height, entry->second.height());
  }
  QImage sheet(kSheetWidth, y + row_height + kCaption + kGap, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0xF7, 0xF8, 0xFA));
  QPainter p(&sheet);
  Prepare(p);
  for (size_t i = 0; i < order.size(); ++i) {
    const QImage& image = order[i]->second;
    Checker(p, QRect(places[i], image.size()));
    p.drawImage(places[i], image);
    DrawText(p, QRectF(places[i].x(), places[i].y() + image.height() + 3, 600, kCaption - 3),
             order[i]->first, font, palette::kInkSoft, Qt::AlignLeft | Qt::AlignTop);
  }
  return sheet;
}

}  // namespace artwork
