#pragma once

// What the six skins (the backgrounds of the main page control) share: their
// size, the places where the program's texts lie on them, and pieces of
// scenery.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>
#include <utility>
#include <vector>

#include "kit.h"

namespace artwork::scenery {

constexpr int kW = 918;
constexpr int kH = 527;
inline const QRectF kPage(0, 0, kW, kH);

// Where the program's texts lie on the page control, over all its pages: the
// title, a greeting with a long nickname, three lines of quotation, the
// settings and toolbox headings, the search status, and the about page's
// title and credits. The texts are dark, so a skin keeps these places light
// (a luminance of 0.55 at least) and draws its subject around them.
const std::vector<QRectF>& TextAreas();
// Whether `r` reaches into one of those places.
bool InTextArea(const QRectF& r);

// An opaque white page.
QImage Canvas();

// A vertical gradient over the whole page.
void Sky(QPainter& p, std::initializer_list<std::pair<qreal, QColor>> stops);

// A radial light fading out to nothing.
void Glow(QPainter& p, QPointF centre, qreal radius, QColor color);

// A soft-edged shape: `shape` filled with `brush` on a layer blurred by
// `blur` pixels.
void Soft(QPainter& p, const QPainterPath& shape, const QBrush& brush, int blur);

struct Wave {
  qreal amplitude, period, phase;
};
// A smooth ridge line from the left to the right edge, closed down to the
// bottom edge.
QPainterPath Ridge(qreal base, std::initializer_list<Wave> waves, qreal from = 0, qreal to = kW);

// A puffy cloud that covers `body` whole, with round heaps rising above its
// top and bulging at its ends.
QPainterPath Cloud(const QRectF& body, Dice& dice);
// Such a cloud painted with volume: `light` on top of each heap, `shade`
// toward its base, soft edges.
void PaintCloud(QPainter& p, const QRectF& body, Dice& dice, QColor light, QColor shade);

// A pine tree standing at (x, base); `breadth` below 1 makes it slimmer.
void Pine(QPainter& p, qreal x, qreal base, qreal height, QColor color, qreal breadth = 1);

// Small stars scattered over `area`, skipping `keepClear`.
void Stars(QPainter& p, const QRectF& area, int count, Dice& dice, const QPainterPath& keepClear = {});

// A four-pointed sparkle.
void Sparkle(QPainter& p, QPointF centre, qreal size, QColor color);

// A flying bird as two curved strokes.
void Bird(QPainter& p, QPointF at, qreal size, QColor color);

}  // namespace artwork::scenery
