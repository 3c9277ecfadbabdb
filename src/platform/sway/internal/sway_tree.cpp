#include "platform/sway/internal/sway_tree.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>

#include "core/int32.h"

namespace tarvik::sway {
namespace {

// sway's names of its internal output and the scratchpad's workspace.
const QString kInternalOutput = QStringLiteral("__i3");
const QString kScratchpad = QStringLiteral("__i3_scratch");

QJsonDocument Parse(std::string_view json) {
  return QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
}

std::int32_t Int32(const QJsonValue& v) {
  const qint64 n = v.toInteger();
  return ClampToInt32(n);
}

// x, y, width and height; the sum is taken in 64 bits and clamped.
Rect RectOf(const QJsonObject& r, std::int64_t extraTop = 0) {
  const std::int64_t x = Int32(r.value(QStringLiteral("x")));
  const std::int64_t y = std::int64_t{Int32(r.value(QStringLiteral("y")))} - extraTop;
  const std::int64_t w = Int32(r.value(QStringLiteral("width")));
  const std::int64_t h = std::int64_t{Int32(r.value(QStringLiteral("height")))} + extraTop;
  return Rect{ClampToInt32(x), ClampToInt32(y), ClampToInt32(x + w), ClampToInt32(y + h)};
}

Text TextOf(const QJsonValue& v) { return v.isString() ? v.toString().toStdU32String() : Text(); }

std::uint64_t IdOf(const QJsonObject& node) {
  const qint64 id = node.value(QStringLiteral("id")).toInteger(-1);
  return id > 0 ? static_cast<std::uint64_t>(id) : 0;
}

Window WindowOf(const QJsonObject& node, bool floating, bool scratchpad) {
  Window w;
  w.conId = IdOf(node);
  w.title = TextOf(node.value(QStringLiteral("name")));
  const QJsonValue appId = node.value(QStringLiteral("app_id"));
  if (appId.isString()) {
    const Text id = TextOf(appId);
    w.className = id + U"." + id;
  } else {
    const QJsonObject props = node.value(QStringLiteral("window_properties")).toObject();
    w.className = TextOf(props.value(QStringLiteral("instance"))) + U"." + TextOf(props.value(QStringLiteral("class")));
  }
  const qint64 pid = node.value(QStringLiteral("pid")).toInteger(0);
  if (pid > 0 && pid <= UINT32_MAX) w.pid = static_cast<std::uint32_t>(pid);
  const qint64 xid = node.value(QStringLiteral("window")).toInteger(0);
  if (xid > 0 && xid <= UINT32_MAX) w.x11Id = static_cast<std::uint32_t>(xid);
  // `rect` is the window below its title bar; of `deco_rect` only the height counts, since its
  // place is relative to the area inside the gaps.
  const std::int64_t deco = Int32(node.value(QStringLiteral("deco_rect")).toObject().value(QStringLiteral("height")));
  w.outer = RectOf(node.value(QStringLiteral("rect")).toObject(), deco > 0 ? deco : 0);
  w.floating = floating;
  w.fullscreen = node.value(QStringLiteral("fullscreen_mode")).toInteger(0) != 0;
  w.scratchpad = scratchpad;
  return w;
}

struct Walk {
  Tree tree;
  int depth = 0;

  void Node(const QJsonObject& node, bool floating, bool scratchpad) {
    // A tree deeper than this is no layout of sway's.
    if (++depth > 256) return;
    const QString type = node.value(QStringLiteral("type")).toString();
    const QString name = node.value(QStringLiteral("name")).toString();
    if (type == QStringLiteral("output") && name != kInternalOutput) {
      tree.outputs.push_back(Output{name.toStdString(), RectOf(node.value(QStringLiteral("rect")).toObject())});
    }
    if (type == QStringLiteral("workspace") && name == kScratchpad) scratchpad = true;
    // Only a container that shows a client has a shell.
    if ((type == QStringLiteral("con") || type == QStringLiteral("floating_con")) &&
        node.value(QStringLiteral("shell")).isString() && IdOf(node) != 0) {
      tree.windows.push_back(WindowOf(node, floating, scratchpad));
      if (node.value(QStringLiteral("focused")).toBool()) tree.focused = tree.windows.back().conId;
    }
    for (const QJsonValue& child : node.value(QStringLiteral("nodes")).toArray()) Node(child.toObject(), floating, scratchpad);
    for (const QJsonValue& child : node.value(QStringLiteral("floating_nodes")).toArray()) {
      Node(child.toObject(), true, scratchpad);
    }
    --depth;
  }
};

}  // namespace

std::optional<Tree> ParseTree(std::string_view json) {
  const QJsonDocument doc = Parse(json);
  if (!doc.isObject() || doc.object().value(QStringLiteral("type")).toString() != QStringLiteral("root")) {
    return std::nullopt;
  }
  Walk walk;
  walk.Node(doc.object(), false, false);
  return std::move(walk.tree);
}

CommandOutcome ParseCommandReply(std::string_view json) {
  const QJsonDocument doc = Parse(json);
  if (!doc.isArray() || doc.array().isEmpty()) return {false, "no answer to the command"};
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    if (!o.value(QStringLiteral("success")).toBool()) {
      return {false, o.value(QStringLiteral("error")).toString().toStdString()};
    }
  }
  return {true, {}};
}

bool ParseSubscribeReply(std::string_view json) {
  const QJsonDocument doc = Parse(json);
  return doc.isObject() && doc.object().value(QStringLiteral("success")).toBool();
}

}  // namespace tarvik::sway
