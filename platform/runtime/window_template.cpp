#include "window_template.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "resources/resources.h"

namespace rt {
namespace {

QRect GeometryOf(const QJsonObject& o) {
  return QRect(o["left"].toInt(), o["top"].toInt(), o["width"].toInt(), o["height"].toInt());
}

QMap<QString, QString> EventsOf(const QJsonObject& o) {
  QMap<QString, QString> events;
  const QJsonObject e = o["events"].toObject();
  for (auto it = e.begin(); it != e.end(); ++it) events[it.key()] = it.value().toString();
  return events;
}

}  // namespace

std::optional<WindowTemplate> ReadWindowTemplate(const QString& name) {
  std::string_view bytes = res::Find((name + ".json").toStdString());
  if (bytes.empty()) return std::nullopt;
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject root = doc.object();
  WindowTemplate t;
  t.name = name;
  t.caption = root["caption"].toString();
  t.geometry = GeometryOf(root);
  t.visible = root["visible"].toBool(true);
  t.events = EventsOf(root);
  for (const QJsonValue& v : root["units"].toArray()) {
    const QJsonObject o = v.toObject();
    UnitTemplate u;
    u.name = o["name"].toString();
    u.kind = o["kind"].toString();
    u.parent = o["parent"].toString();
    u.page = o["page"].toInt();
    u.geometry = GeometryOf(o);
    u.properties = o;
    u.events = EventsOf(o);
    t.units.push_back(u);
  }
  for (const QJsonValue& v : root["menus"].toArray()) {
    const QJsonObject o = v.toObject();
    MenuTemplate m;
    m.name = o["name"].toString();
    for (const QJsonValue& iv : o["items"].toArray()) {
      const QJsonObject io = iv.toObject();
      m.items.push_back({io["name"].toString(), io["caption"].toString(), io["click"].toString()});
    }
    t.menus.push_back(m);
  }
  return t;
}

}  // namespace rt
