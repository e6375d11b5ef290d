// Window templates: the units, menus and event handler names of a window,
// read from the built-in "<name>.json".
#pragma once
#include <QJsonObject>
#include <QMap>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace rt {

struct UnitTemplate {
  QString name, kind, parent;
  int page = 0;  // page of the parent page control, from 1; 0 for other parents
  QRect geometry;
  QJsonObject properties;          // caption, picture, hover, down, visible, period, ...
  QMap<QString, QString> events;   // event -> handler name
};

struct MenuTemplate {
  struct Item {
    QString name, caption, click;  // a separator has an empty name
  };
  QString name;
  std::vector<Item> items;
};

struct WindowTemplate {
  QString name, caption;
  QRect geometry;
  bool visible = true;
  QMap<QString, QString> events;
  std::vector<UnitTemplate> units;
  std::vector<MenuTemplate> menus;
};

std::optional<WindowTemplate> ReadWindowTemplate(const QString& name);

}  // namespace rt
