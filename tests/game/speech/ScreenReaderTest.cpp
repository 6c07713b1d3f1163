// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-reader query against an accessibility bus service of the test's own, on a
// private message bus: the answer is ScreenReaderEnabled, never IsEnabled.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include "game/speech/ScreenReader.h"

namespace {

// The status object of the accessibility bus, with the two properties it publishes.
class StatusObject : public QObject {
  Q_OBJECT
 public:
  StatusObject(bool isEnabled, bool screenReader)
      : isEnabled_(isEnabled), screenReader_(screenReader) {}
  bool isEnabled_, screenReader_;
};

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

}  // namespace

class ScreenReaderTest : public QObject {
  Q_OBJECT

  QProcess bus_;
  QString address_;

  // Serves org.a11y.Bus from a thread of its own, so that the query, which blocks this
  // thread, is answered.
  struct Service {
    QThread thread;
    StatusObject* object = nullptr;
    QString name;
    Service(const QString& address, bool isEnabled, bool screenReader) {
      static int counter = 0;
      name = QStringLiteral("service%1").arg(++counter);
      object = new StatusObject(isEnabled, screenReader);
      new StatusAdaptor(object);
      object->moveToThread(&thread);
      thread.start();
      QDBusConnection c = QDBusConnection::connectToBus(address, name);
      c.registerObject(QStringLiteral("/org/a11y/bus"), object, QDBusConnection::ExportAdaptors);
      c.registerService(QStringLiteral("org.a11y.Bus"));
    }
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
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed");
    bus_.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(bus_.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return bus_.canReadLine(); }, 5000));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
  }
  void cleanupTestCase() {
    bus_.kill();
    bus_.waitForFinished();
  }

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
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  void noServiceMeansNoScreenReader() {
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("lonely"));
    QVERIFY(client.isConnected());
    QVERIFY(!hadanka::QueryScreenReaderOn(client));
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
    QVERIFY(!hadanka::QueryScreenReaderOn(QDBusConnection(QStringLiteral("never connected"))));
  }
};

QTEST_MAIN(ScreenReaderTest)
#include "ScreenReaderTest.moc"
