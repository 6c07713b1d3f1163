// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sense of date and time: the system clock, unless a test has put a clock of its own
// in its place. Dates are QDateTime values; durations are whole milliseconds.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace hadanka {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;
};

// The current date and time of the game's clock (QDateTime::currentDateTime by default).
// Every date the game keeps (startTime, endTime, the tick's "now", the random seed) comes
// from here, so that a replaced clock moves all of them together.
QDateTime CurrentDateTime();

// Puts a clock in place of the current one and returns the previous one; an empty pointer
// brings back the system clock. The game runs on one thread: no locking.
std::unique_ptr<Clock> SetClock(std::unique_ptr<Clock> clock);

// A clock that stands still until it is set or moved (tests, pictures).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(QDateTime start) : now_(std::move(start)) {}
  QDateTime Now() const override { return now_; }
  void Set(const QDateTime& t) { now_ = t; }
  void Advance(qint64 ms) { now_ = now_.addMSecs(ms); }

 private:
  QDateTime now_;
};

// A duration shown as "nn:ss": minutes modulo 60 and seconds, two digits each, of the absolute
// value rounded to whole seconds (halves to even).
QString ClockText(qint64 ms);

// The whole seconds of a duration, rounded halves to even (negative stays negative).
qint64 RoundedSeconds(qint64 ms);

}  // namespace hadanka
