// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/speech/ScreenReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace hadanka {
namespace {
ScreenReaderQuery& query() {
  static ScreenReaderQuery q;
  return q;
}
}  // namespace

bool QueryScreenReaderOn(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                     "org.freedesktop.DBus.Properties", "Get");
  call << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
  // The bus answers in a few milliseconds; a second covers a bus launcher that starts on
  // demand without holding up the game's start for long when nothing answers.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool QueryScreenReader() {
  return query() ? query()() : QueryScreenReaderOn(QDBusConnection::sessionBus());
}

ScreenReaderQuery SetScreenReaderQuery(ScreenReaderQuery q) {
  std::swap(query(), q);
  return q;
}

}  // namespace hadanka
