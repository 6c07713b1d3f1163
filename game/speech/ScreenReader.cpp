// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/speech/ScreenReader.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace hadanka {
namespace {

// A local static is constructed on first use, and every reader gets the same object. An empty
// function means that no replacement is installed and the buses themselves are asked.
ScreenReaderQuery& query() {
  static ScreenReaderQuery q;
  return q;
}

// The buses answer in a few milliseconds; a second covers a bus launcher that starts on
// demand without holding up the game for long when nothing answers. A single application of
// the registry gets less: a hung one must not hold up the look at the others.
constexpr int kBusTimeoutMs = 1000;
constexpr int kApplicationTimeoutMs = 250;

const QString kA11yService = QStringLiteral("org.a11y.Bus");
const QString kA11yPath = QStringLiteral("/org/a11y/bus");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kDBus = QStringLiteral("org.freedesktop.DBus");

// QDBus::Block waits without running the event loop, so the game stands still until the reply or
// the timeout. A timeout comes back as an error message, which is why callers look at the reply's
// type before its arguments.
QDBusMessage Call(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
  return bus.call(call, QDBus::Block, timeoutMs);
}

std::optional<QVariant> Property(const QDBusConnection& bus, const QString& service,
                                 const QString& path, const QString& interface, const QString& name,
                                 int timeoutMs) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
  call << interface << name;
  const QDBusMessage reply = Call(bus, call, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  // Properties.Get wraps its result in a D-Bus variant, so the value is unwrapped once here. A
  // present but false property is therefore a value, while a failed call is nullopt.
  return reply.arguments().first().value<QDBusVariant>().variant();
}

// A process that has ended, or whose file cannot be opened, gives an empty list, which
// IsScreenReaderCommand answers with false.
QStringList CommandLineOf(uint pid) {
  QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList argv;
  // The kernel separates the arguments with NUL bytes: "python3\0/usr/bin/orca\0" splits into
  // three pieces, and the empty last one is dropped. The size limit bounds the read; the program
  // and its script stand at the front.
  for (const QByteArray& a : f.read(64 * 1024).split('\0'))
    if (!a.isEmpty()) argv << QString::fromLocal8Bit(a);
  return argv;
}

// The process of a connection of the bus, 0 when the bus does not say.
uint ProcessOf(const QDBusConnection& bus, const QString& name) {
  QDBusMessage call = QDBusMessage::createMethodCall(kDBus, "/org/freedesktop/DBus", kDBus,
                                                     QStringLiteral("GetConnectionUnixProcessID"));
  call << name;
  const QDBusReply<uint> pid = Call(bus, call, kBusTimeoutMs);
  // 0 can stand for "unknown" because no process on the bus has that id; callers must not look it
  // up in /proc.
  return pid.isValid() ? pid.value() : 0;
}

// The registry's applications: (bus name, object path) pairs of GetChildren on its root.
QList<QPair<QString, QString>> RegistryApplications(const QDBusConnection& bus) {
  const QDBusMessage call = QDBusMessage::createMethodCall(
      kRegistry, kRoot, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
  const QDBusMessage reply = Call(bus, call, kBusTimeoutMs);
  QList<QPair<QString, QString>> out;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
  const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
  // The signature is checked before anything is taken out, since the reads below fit only an array
  // of (string, object path) structures. A reply of another shape counts as no applications.
  if (list.currentSignature() != QLatin1String("a(so)")) return out;
  list.beginArray();
  while (!list.atEnd()) {
    QString service;
    QDBusObjectPath path;
    list.beginStructure();
    list >> service >> path;
    list.endStructure();
    out.append({service, path.path()});
  }
  list.endArray();
  return out;
}

}  // namespace

bool IsScreenReaderName(const QString& name) {
  // The whole name must match: "Orca" does, a longer title that merely contains the word does not.
  return name.compare(QLatin1String("orca"), Qt::CaseInsensitive) == 0;
}

bool IsScreenReaderCommand(const QStringList& argv) {
  if (argv.isEmpty()) return false;
  static const QStringList readers{"orca", "fenrir", "yasr"};
  // Only the file name counts, so "/usr/bin/orca" and "orca" are the same program. Unlike the
  // accessible name, it is compared with its case.
  const QString program = QFileInfo(argv[0]).fileName();
  if (readers.contains(program)) return true;
  // A script: the interpreter's first argument that is not an option.
  static const QStringList interpreters{"python", "python3", "perl", "sh", "bash"};
  // Version suffixes are cut from the end: "python3.11" loses "11", "." and "3" and becomes
  // "python".
  QString base = program;
  while (!base.isEmpty() && (base.back().isDigit() || base.back() == u'.')) base.chop(1);
  if (!interpreters.contains(base)) return false;
  // The first argument without a leading dash decides, whatever follows it. For "python3 -u
  // /usr/bin/orca --replace" the loop skips "-u", tests "orca" and returns true.
  for (qsizetype i = 1; i < argv.size(); ++i) {
    if (argv[i].startsWith(u'-')) continue;
    return readers.contains(QFileInfo(argv[i]).fileName());
  }
  return false;
}

bool QueryScreenReaderOn(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  const auto value = Property(bus, kA11yService, kA11yPath, QStringLiteral("org.a11y.Status"),
                              QStringLiteral("ScreenReaderEnabled"), kBusTimeoutMs);
  // A missing property and one set to false both give false, so callers cannot tell them apart.
  return value && value->toBool();
}

QString AccessibilityBusAddress(const QDBusConnection& sessionBus) {
  if (!sessionBus.isConnected()) return {};
  const QDBusMessage call =
      QDBusMessage::createMethodCall(kA11yService, kA11yPath, kA11yService, "GetAddress");
  const QDBusReply<QString> reply = Call(sessionBus, call, kBusTimeoutMs);
  return reply.isValid() ? reply.value() : QString();
}

// Two passes: first the programs behind the connections, then the names in the registry. The
// second can still find a reader whose process id or command line could not be read.
bool ScreenReaderOnAccessibilityBus(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  const QDBusMessage list =
      Call(bus, QDBusMessage::createMethodCall(kDBus, "/org/freedesktop/DBus", kDBus, "ListNames"),
           kBusTimeoutMs);
  // Only unique names (":1.42") are looked up. A well-known name belongs to a connection that is
  // in the list under its unique name too, so asking for it would repeat the work.
  if (list.type() == QDBusMessage::ReplyMessage && !list.arguments().isEmpty())
    for (const QString& name : list.arguments().first().toStringList())
      if (name.startsWith(u':') && name != bus.baseService())
        if (const uint pid = ProcessOf(bus, name); pid && IsScreenReaderCommand(CommandLineOf(pid)))
          return true;
  // The game's own applications (Qt serves its accessible objects on this thread) are never
  // asked: a blocking call to this thread would wait for itself.
  const uint self = static_cast<uint>(QCoreApplication::applicationPid());
  // Comparing the bus name alone is not enough, because Qt's accessibility support has a
  // connection of its own in this process; the process id catches it. An application whose id is
  // unknown gives 0, which differs from self, and is still asked.
  for (const auto& [service, path] : RegistryApplications(bus)) {
    if (service == bus.baseService() || ProcessOf(bus, service) == self) continue;
    const auto name = Property(bus, service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                               QStringLiteral("Name"), kApplicationTimeoutMs);
    if (name && IsScreenReaderName(name->toString())) return true;
  }
  return false;
}

bool QueryScreenReader() {
  // An installed query replaces both signs, and no bus is touched.
  if (query()) return query()();
  const QDBusConnection session = QDBusConnection::sessionBus();
  // The property comes first because it needs no further connection; the accessibility bus is
  // opened only when the answer is no.
  if (QueryScreenReaderOn(session)) return true;
  const QString address = AccessibilityBusAddress(session);
  if (address.isEmpty()) return false;
  const QString name = QStringLiteral("hadanka-a11y-query");
  bool found = false;
  {
    // The connection object lives in a block of its own so that it is gone before
    // disconnectFromBus: Qt keeps a connection open as long as an object refers to it.
    const QDBusConnection a11y = QDBusConnection::connectToBus(address, name);
    found = ScreenReaderOnAccessibilityBus(a11y);
  }
  QDBusConnection::disconnectFromBus(name);
  return found;
}

ScreenReaderQuery SetScreenReaderQuery(ScreenReaderQuery q) {
  // After the swap the parameter holds the previous query, which is returned so that a test can
  // put it back.
  std::swap(query(), q);
  return q;
}

// --- The watch -------------------------------------------------------------------------------

ScreenReaderWatch::ScreenReaderWatch(const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent), session_(sessionBus) {
  // Qt finds connections by name, and connectToBus with a known name returns the existing one. The
  // number keeps two watches from sharing a connection that the first destructor would close.
  static int count = 0;
  a11yName_ = QStringLiteral("hadanka-a11y-watch-%1").arg(++count);
  // The empty service name accepts the signal from any sender with this path. Both subscriptions
  // are made before the first question, so a change in between still leads to another one.
  session_.connect(QString(), kA11yPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("PropertiesChanged"), this, SLOT(askSoon()));
  // The accessibility bus may start (or start again) after the game.
  session_.connect(kDBus, "/org/freedesktop/DBus", kDBus, QStringLiteral("NameOwnerChanged"),
                   {kA11yService}, QString(), this, SLOT(askSoon()));
  connectAccessibilityBus();
  // The first answer is only stored, without changed(); the owner reads it from active().
  active_ = QueryScreenReaderOn(session_) || (a11y_ && ScreenReaderOnAccessibilityBus(*a11y_));
}

ScreenReaderWatch::~ScreenReaderWatch() {
  if (a11y_) {
    // The reference is dropped before the name is disconnected, otherwise the connection would
    // stay open.
    a11y_.reset();
    QDBusConnection::disconnectFromBus(a11yName_);
  }
}

void ScreenReaderWatch::connectAccessibilityBus() {
  // A live connection is kept, which also keeps the subscriptions below from being made twice on
  // it.
  if (a11y_ && a11y_->isConnected()) return;
  // A lost connection must leave Qt's table first; under the same name connectToBus would hand
  // back the dead one.
  if (a11y_) {
    a11y_.reset();
    QDBusConnection::disconnectFromBus(a11yName_);
  }
  const QString address = AccessibilityBusAddress(session_);
  if (address.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::connectToBus(address, a11yName_);
  // A failed attempt is registered under the name as well. Removing it lets the next ask() try
  // afresh.
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(a11yName_);
    return;
  }
  // A program joining or leaving the bus, and the registry's applications changing.
  bus.connect(kDBus, "/org/freedesktop/DBus", kDBus, QStringLiteral("NameOwnerChanged"), this,
              SLOT(askSoon()));
  bus.connect(QString(), kRoot, QStringLiteral("org.a11y.atspi.Event.Object"),
              QStringLiteral("ChildrenChanged"), this, SLOT(askSoon()));
  a11y_ = bus;
}

void ScreenReaderWatch::askSoon() {
  // Later signals do not restart the timer: signals at 0, 30 and 90 ms lead to one question at
  // about 100 ms, and a steady stream cannot put it off forever.
  if (askPending_) return;
  askPending_ = true;
  QTimer::singleShot(100, this, &ScreenReaderWatch::ask);
}

void ScreenReaderWatch::ask() {
  // Cleared before the questions, so that a signal delivered afterwards can schedule the next one.
  askPending_ = false;
  // The signal may have announced a new accessibility bus, so the connection is renewed before it
  // is asked.
  connectAccessibilityBus();
  const bool now =
      QueryScreenReaderOn(session_) || (a11y_ && ScreenReaderOnAccessibilityBus(*a11y_));
  if (now == active_) return;
  active_ = now;
  emit changed(now);
}

void WatchScreenReader(std::function<void(bool)> onChange) {
  static ScreenReaderWatch* watch = nullptr;
  static std::function<void(bool)> listener;
  // The listener is replaced on every call, even when the watch exists already: the latest caller
  // gets the changes, the earlier one no longer does.
  listener = std::move(onChange);
  if (query() || watch) return;
  watch = new ScreenReaderWatch(QDBusConnection::sessionBus());
  // The installed query is looked up at each change, so one set after the watch has started
  // silences it too.
  QObject::connect(watch, &ScreenReaderWatch::changed, [](bool active) {
    if (!query() && listener) listener(active);
  });
}

}  // namespace hadanka
