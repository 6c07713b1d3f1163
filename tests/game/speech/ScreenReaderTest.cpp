// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-reader query against an accessibility bus service of the test's own, on a
// private message bus: the answer is ScreenReaderEnabled, never IsEnabled. And the signs on
// the accessibility bus itself, on a second private bus that the first one names: a program
// named as a screen reader connected to it, or a registry application named "orca", as Orca 43
// shows itself when it is started by hand; the watch follows them as they come and go.
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

#include "game/speech/ScreenReader.h"

namespace {

// The accessibility bus's address, as org.a11y.Bus gives it.
class BusAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
 public:
  BusAdaptor(QObject* parent, QString address) : QDBusAbstractAdaptor(parent), address_(address) {}
 public slots:
  QString GetAddress() { return address_; }

 private:
  QString address_;
};

// The registry's root: its children are the applications, (bus name, object path).
struct Child {
  QString service;
  QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& a, const Child& c) {
  a.beginStructure();
  a << c.service << c.path;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Child& c) {
  a.beginStructure();
  a >> c.service >> c.path;
  a.endStructure();
  return a;
}

class RootObject : public QObject {
  Q_OBJECT
 public:
  QList<Child> children;
};
class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
  Q_PROPERTY(QString Name READ name)
 public:
  explicit RootAdaptor(RootObject* parent) : QDBusAbstractAdaptor(parent), root_(parent) {}
  QString name() const { return name_; }
  QString name_ = QStringLiteral("main");
 public slots:
  QList<Child> GetChildren() { return root_->children; }

 private:
  RootObject* root_;
};

}  // namespace
Q_DECLARE_METATYPE(Child)

namespace {

// The status object of the accessibility bus, with the two properties it publishes.
class StatusObject : public QObject {
  Q_OBJECT
 public:
  StatusObject(bool isEnabled, bool screenReader)
      : isEnabled_(isEnabled), screenReader_(screenReader) {}
  // Set before the object moves to the service's thread and not changed afterwards, so the adaptor
  // can read them there without a lock.
  bool isEnabled_, screenReader_;
};

// Qt publishes the properties of an adaptor under the interface named in its class info. The
// adaptor has to be a child of the object it serves: that is how ExportAdaptors finds it, how it
// follows the object to another thread, and how it gets deleted.
class StatusAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
  Q_PROPERTY(bool IsEnabled READ isEnabled)
  Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
 public:
  explicit StatusAdaptor(StatusObject* parent) : QDBusAbstractAdaptor(parent), object_(parent) {}
  bool isEnabled() const { return object_->isEnabled_; }
  bool screenReaderEnabled() const { return object_->screenReader_; }

 private:
  StatusObject* object_;
};

// A private message bus without service activation: a name nobody owns stays unowned (a
// session bus would start the real accessibility bus launcher for org.a11y.Bus).
QString StartBus(QProcess& bus, const QString& configFile) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) return {};
  bus.start(daemon, {"--config-file=" + configFile, "--nofork", "--print-address"});
  if (!bus.waitForStarted() || !QTest::qWaitFor([&] { return bus.canReadLine(); }, 5000)) return {};
  return QString::fromUtf8(bus.readLine()).trimmed();
}

// Serves objects on a bus from a thread of its own, so that the blocking queries of the test's
// thread are answered. Each object is registered at its path with its adaptors.
struct Server {
  QThread thread;
  QString name;
  QList<QObject*> objects;
  QDBusConnection bus{QString()};
  explicit Server(const QString& address) {
    static int counter = 0;
    name = QStringLiteral("server%1").arg(++counter);
    thread.start();
    bus = QDBusConnection::connectToBus(address, name);
  }
  void add(QObject* object, const QString& path) {
    objects << object;
    object->moveToThread(&thread);
    bus.registerObject(path, object, QDBusConnection::ExportAdaptors);
  }
  ~Server() {
    QDBusConnection::disconnectFromBus(name);
    for (QObject* o : objects)
      QMetaObject::invokeMethod(
          o, [o] { delete o; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
};

}  // namespace

class ScreenReaderTest : public QObject {
  Q_OBJECT

  QProcess bus_, a11yBus_;
  QString address_, a11yAddress_;
  QTemporaryDir dir_;

  // Serves org.a11y.Bus from a thread of its own, so that the query, which blocks this
  // thread, is answered.
  struct Service {
    QThread thread;
    StatusObject* object = nullptr;
    QString name;
    Service(const QString& address, bool isEnabled, bool screenReader) {
      // Qt keeps connections by name and would hand back the existing one for a name already in
      // use, so every service takes a new one: service1, service2 and so on.
      static int counter = 0;
      name = QStringLiteral("service%1").arg(++counter);
      object = new StatusObject(isEnabled, screenReader);
      new StatusAdaptor(object);
      // Done while the object still belongs to this thread, since a QObject can only be pushed to
      // another thread from its own. The adaptor, its child, moves with it.
      object->moveToThread(&thread);
      thread.start();
      QDBusConnection c = QDBusConnection::connectToBus(address, name);
      // The object is exported before the service name is claimed, so a client that finds the name
      // also finds the object.
      c.registerObject(QStringLiteral("/org/a11y/bus"), object, QDBusConnection::ExportAdaptors);
      c.registerService(QStringLiteral("org.a11y.Bus"));
    }
    // The order matters. The object is deleted in its own thread, which needs that thread's event
    // loop still running, and the blocking call returns once it is gone. Only then is the loop
    // ended and waited for, because destroying a QThread that still runs aborts the program.
    ~Service() {
      QDBusConnection::disconnectFromBus(name);
      QMetaObject::invokeMethod(
          object, [o = object] { delete o; }, Qt::BlockingQueuedConnection);
      thread.quit();
      thread.wait();
    }
  };

 private slots:
  void initTestCase() {
    qDBusRegisterMetaType<Child>();
    qDBusRegisterMetaType<QList<Child>>();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
      QSKIP("dbus-daemon is not installed");
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    {
      QFile f(config);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(
          "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    address_ = StartBus(bus_, config);
    a11yAddress_ = StartBus(a11yBus_, config);
    QVERIFY(!address_.isEmpty() && !a11yAddress_.isEmpty());
  }
  void cleanupTestCase() {
    for (QProcess* p : {&bus_, &a11yBus_}) {
      p->kill();
      p->waitForFinished();
    }
  }

  // The middle row is the one that tells the two properties apart: a query reading IsEnabled would
  // pass the other two and fail there.
  void answerIsScreenReaderEnabled_data() {
    QTest::addColumn<bool>("isEnabled");
    QTest::addColumn<bool>("screenReader");
    QTest::newRow("screen reader running") << true << true;
    QTest::newRow("accessibility once used, no screen reader now") << true << false;
    QTest::newRow("nothing") << false << false;
  }
  void answerIsScreenReaderEnabled() {
    QFETCH(bool, isEnabled);
    QFETCH(bool, screenReader);
    Service service(address_, isEnabled, screenReader);
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    QVERIFY(client.isConnected());
    QCOMPARE(hadanka::QueryScreenReaderOn(client), screenReader);
    // Forgets the name, so that the next row opens a new connection under it.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  // Covers two ways of getting no answer: a working bus on which nobody owns the service name, and
  // a connection that was never opened. Both must read as no screen reader.
  void noServiceMeansNoScreenReader() {
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("lonely"));
    QVERIFY(client.isConnected());
    QVERIFY(!hadanka::QueryScreenReaderOn(client));
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
    QVERIFY(!hadanka::QueryScreenReaderOn(QDBusConnection(QStringLiteral("never connected"))));
  }

  void screenReaderCommands_data() {
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<bool>("reader");
    QTest::newRow("Orca 43 as Debian starts it")
        << QStringList{"/usr/bin/python3", "/usr/bin/orca", "--replace"} << true;
    QTest::newRow("interpreter with options")
        << QStringList{"python3.11", "-E", "/usr/local/bin/orca"} << true;
    QTest::newRow("the program itself") << QStringList{"orca"} << true;
    QTest::newRow("fenrir") << QStringList{"/usr/bin/python3", "/usr/bin/fenrir"} << true;
    QTest::newRow("another script")
        << QStringList{"/usr/bin/python3", "/usr/bin/accerciser"} << false;
    QTest::newRow("a name that only contains it") << QStringList{"/usr/bin/orcas"} << false;
    QTest::newRow("a script's argument")
        << QStringList{"python3", "/usr/bin/game", "orca"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
  }
  void screenReaderCommands() {
    QFETCH(QStringList, argv);
    QFETCH(bool, reader);
    QCOMPARE(hadanka::IsScreenReaderCommand(argv), reader);
  }

  // Orca started by hand: ScreenReaderEnabled stays false, Orca is a registry application named
  // "orca"; the watch sees it come and go, and the switch turned on as well.
  void watchFollowsEverySign() {
    Server session(address_);
    // The launcher's object: the status properties and GetAddress.
    auto* status = new StatusObject(true, false);
    new StatusAdaptor(status);
    new BusAdaptor(status, a11yAddress_);
    session.add(status, QStringLiteral("/org/a11y/bus"));
    session.bus.registerService(QStringLiteral("org.a11y.Bus"));

    Server registry(a11yAddress_);
    auto* root = new RootObject;
    new RootAdaptor(root);
    registry.add(root, QStringLiteral("/org/a11y/atspi/accessible/root"));
    registry.bus.registerService(QStringLiteral("org.a11y.atspi.Registry"));

    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("watcher"));
    {
      hadanka::ScreenReaderWatch watch(client);
      QCOMPARE(hadanka::AccessibilityBusAddress(client), a11yAddress_);
      QVERIFY(!watch.active());
      QList<bool> changes;
      connect(&watch, &hadanka::ScreenReaderWatch::changed, this, [&](bool a) { changes << a; });

      // An application named "orca" joins the registry, from a process of its own (the
      // game never asks its own applications).
      {
        QProcess orca;
        orca.start(QCoreApplication::applicationFilePath(), {"--serve-application", a11yAddress_});
        QVERIFY(orca.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return orca.canReadLine(); }, 5000));
        const QString service = QString::fromUtf8(orca.readLine()).trimmed();
        QMetaObject::invokeMethod(
            root,
            [&] {
              root->children = {{service, QDBusObjectPath("/org/a11y/atspi/accessible/root")}};
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return watch.active(); }, 5000));
        QCOMPARE(changes, QList<bool>{true});
        QMetaObject::invokeMethod(
            root, [&] { root->children.clear(); }, Qt::BlockingQueuedConnection);
        orca.kill();
        orca.waitForFinished();
      }  // Orca ends: its connection leaves the bus
      QVERIFY(QTest::qWaitFor([&] { return !watch.active(); }, 5000));
      QCOMPARE(changes, (QList<bool>{true, false}));

      // A program named as a screen reader connects to the accessibility bus.
      const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
      if (!gdbus.isEmpty()) {
        QProcess reader;
        reader.start(
            QStringLiteral("bash"),
            {"-c", "exec -a orca \"$0\" monitor --address \"$1\" --dest org.freedesktop.DBus",
             gdbus, a11yAddress_});
        QVERIFY(reader.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return watch.active(); }, 5000));
        reader.kill();
        reader.waitForFinished();
        QVERIFY(QTest::qWaitFor([&] { return !watch.active(); }, 5000));
        QCOMPARE(changes, (QList<bool>{true, false, true, false}));
      }

      // The desktop's switch: the property changes and the launcher says so.
      QMetaObject::invokeMethod(
          status,
          [&] {
            status->screenReader_ = true;
            QDBusMessage signal = QDBusMessage::createSignal(
                "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged");
            signal << QStringLiteral("org.a11y.Status")
                   << QVariantMap{{"ScreenReaderEnabled", true}} << QStringList{};
            session.bus.send(signal);
          },
          Qt::BlockingQueuedConnection);
      QVERIFY(QTest::qWaitFor([&] { return watch.active(); }, 5000));
      QCOMPARE(changes.size(), gdbus.isEmpty() ? 3 : 5);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
  }
};

// With --serve-application ADDRESS: an application of the registry named "orca" on the bus
// at ADDRESS, in a process of its own; prints its bus name and serves until killed.
int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--serve-application") {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(argv[2]), "orca");
    auto* object = new RootObject;
    auto* adaptor = new RootAdaptor(object);
    adaptor->name_ = QStringLiteral("orca");
    bus.registerObject(QStringLiteral("/org/a11y/atspi/accessible/root"), object,
                       QDBusConnection::ExportAdaptors);
    std::printf("%s\n", qPrintable(bus.baseService()));
    std::fflush(stdout);
    return QCoreApplication::exec();
  }
  QCoreApplication app(argc, argv);
  ScreenReaderTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "ScreenReaderTest.moc"
