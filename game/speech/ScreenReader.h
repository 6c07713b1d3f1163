// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a screen reader is running, by every sign the desktop gives:
//   - the property ScreenReaderEnabled of org.a11y.Status on the object /org/a11y/bus of the
//     service org.a11y.Bus on the session bus (GNOME's screen reader switch sets it; IsEnabled
//     is not asked: it stays true after a screen reader has run once);
//   - a screen reader on the accessibility bus itself, which is how an Orca started from a
//     terminal, a key binding or autostart shows (it does not set the property): a connection
//     of the bus whose program is a screen reader (Orca 43 connects as "python3 /usr/bin/orca"),
//     or an application of the accessibility registry named as one.
// ScreenReaderWatch follows both while the game runs: a screen reader that starts or ends, or
// the switch turned, changes the answer at once.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hadanka {

// The answer of the current query: either sign (by default on the session bus, see below).
bool QueryScreenReader();

// ScreenReaderEnabled on the given bus; false when the bus, the service or the property is
// not there.
bool QueryScreenReaderOn(const QDBusConnection& bus);

// The address of the accessibility bus that the session bus names (org.a11y.Bus.GetAddress),
// or "" when there is none.
QString AccessibilityBusAddress(const QDBusConnection& sessionBus);

// Whether a screen reader is connected to the given accessibility bus: a connection whose
// program is one (its command line read from /proc), or an application of the registry
// (org.a11y.atspi.Registry) whose accessible name is one.
bool ScreenReaderOnAccessibilityBus(const QDBusConnection& a11yBus);

// Whether a program's command line (argv) is a screen reader's: the program itself, or the
// script an interpreter runs, is named "orca" (the screen reader of GNOME and MATE), "fenrir",
// or "yasr".
bool IsScreenReaderCommand(const QStringList& argv);
// Whether an application's accessible name is a screen reader's ("orca", any case).
bool IsScreenReaderName(const QString& name);

// Replaces the query (tests answer it themselves) and returns the previous one; an empty
// function brings back the session-bus query. While a query of its own is installed, the
// process-wide watch below reports nothing.
using ScreenReaderQuery = std::function<bool()>;
ScreenReaderQuery SetScreenReaderQuery(ScreenReaderQuery query);

// Follows the signs on a session bus and the accessibility bus it names: the property's
// PropertiesChanged signal, connections coming and going on the accessibility bus, the
// registry's applications changing, and an accessibility bus that starts later. Every signal
// asks again (after 100 ms, so that a burst of them asks once); changed() comes only when the
// answer changes.
class ScreenReaderWatch : public QObject {
  Q_OBJECT

 public:
  explicit ScreenReaderWatch(const QDBusConnection& sessionBus, QObject* parent = nullptr);
  ~ScreenReaderWatch() override;
  bool active() const { return active_; }

 signals:
  void changed(bool active);

 private slots:
  void askSoon();
  void ask();

 private:
  void connectAccessibilityBus();

  QDBusConnection session_;
  std::optional<QDBusConnection> a11y_;
  QString a11yName_;
  bool active_ = false;
  bool askPending_ = false;
};

// Starts the process-wide watch on the session bus (once) and calls onChange with each new
// answer while the game runs. Nothing happens while a query of the tests' own is installed.
void WatchScreenReader(std::function<void(bool)> onChange);

}  // namespace hadanka
