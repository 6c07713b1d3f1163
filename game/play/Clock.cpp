// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/play/Clock.h"

#include <cmath>
#include <cstdlib>

namespace hadanka {
namespace {
// Built at the first call, so it can be used during static initialisation too; empty means the
// system clock.
std::unique_ptr<Clock>& currentClock() {
  static std::unique_ptr<Clock> clock;
  return clock;
}
}  // namespace

QDateTime CurrentDateTime() {
  if (const auto& c = currentClock()) return c->Now();
  return QDateTime::currentDateTime();
}

std::unique_ptr<Clock> SetClock(std::unique_ptr<Clock> clock) {
  // After the swap the parameter holds the previous clock, which the caller can put back later.
  std::swap(clock, currentClock());
  return clock;
}

qint64 RoundedSeconds(qint64 ms) {
  return static_cast<qint64>(std::nearbyint(static_cast<double>(ms) / 1000.0));
}

QString ClockText(qint64 ms) {
  // For example, -3725000 ms becomes 3725 s and shows as "02:05".
  const qint64 s = std::llabs(RoundedSeconds(ms));
  return QStringLiteral("%1:%2")
      .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace hadanka
