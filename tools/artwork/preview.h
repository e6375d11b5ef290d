#pragma once

// Previews for checking the artwork by eye: a contact sheet of every picture
// and a mock of the main window composed from them.

#include <QImage>
#include <QString>

#include <map>

namespace artwork {

using Drawn = std::map<QString, QImage>;

QImage ContactSheet(const Drawn& pictures);

// The main window on its home, toolbox and settings pages, one under the other.
QImage WindowMock(const Drawn& pictures);

}  // namespace artwork
