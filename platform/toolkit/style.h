// The toolkit's look where a unit draws itself instead of a picture.
#pragma once
#include <QColor>
#include <QFont>

namespace tk::style {

inline QColor Accent() { return QColor(0x1F, 0x9E, 0xA8); }
inline QColor AccentLight() { return QColor(0xD9, 0xF1, 0xF2); }
inline QColor Text() { return QColor(0x2B, 0x33, 0x3B); }
inline QColor MutedText() { return QColor(0x6B, 0x76, 0x80); }
inline QColor Field() { return QColor(0xFF, 0xFF, 0xFF, 0xF0); }
inline QColor FieldOff() { return QColor(0xEE, 0xF1, 0xF3); }  // a field that is disabled
inline QColor Border() { return QColor(0xC9, 0xD3, 0xDA); }

// The face every unit uses unless told otherwise.
QFont UnitFont(int pointSize = 10);

}  // namespace tk::style
