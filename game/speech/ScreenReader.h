// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a screen reader is running, from the accessibility bus: the property
// ScreenReaderEnabled of org.a11y.Status on the object /org/a11y/bus of the service
// org.a11y.Bus on the session bus. (IsEnabled is not asked: it stays true after a screen
// reader has run once.)
#pragma once

#include <functional>

class QDBusConnection;

namespace hadanka {

// The answer of the current query (by default the session bus, see below).
bool QueryScreenReader();

// Asks the given bus; false when the bus, the service or the property is not there.
bool QueryScreenReaderOn(const QDBusConnection& bus);

// Replaces the query (tests answer it themselves) and returns the previous one; an empty
// function brings back the session-bus query.
using ScreenReaderQuery = std::function<bool()>;
ScreenReaderQuery SetScreenReaderQuery(ScreenReaderQuery query);

}  // namespace hadanka
