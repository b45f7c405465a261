// The program's own bus for screen readers, offered in front of Qt's
// AT-SPI bridge: it stands in only where it finds the bridge registered,
// hands every other question to it, and otherwise leaves the bridge
// answering alone, so that no screen reader is ever left without an
// answer. A bridge of the test's own stands on a bus of the test's own.
#include "accessibility/applicationbus.h"
#include "testbus.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

const QString bridgeName = QStringLiteral("a11y");
const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// Answers every question with the word "bridge".
class FakeBridge : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        return connection.send(message.createReply(QStringLiteral("bridge")));
    }
    QString introspect(const QString &) const override { return {}; }
};

void setAccessibilityActive(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

} // namespace

class TestApplicationBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void standsInFrontOfTheBridge();
    void leavesTheBridgeAlone_data();
    void leavesTheBridgeAlone();

private:
    // A question to the program on the accessibility bus, as a screen
    // reader asks it.
    QDBusMessage ask(const QString &path, const QString &interface, const QString &member);

    QTemporaryDir scratch;
    TestBus bus;
    FakeBridge bridge;
    std::unique_ptr<QObject> offer;
    bool wasActive = false;
    QByteArray runtime;
    QByteArray runtimeBefore;
};

void TestApplicationBus::initTestCase()
{
    QVERIFY(scratch.isValid());
    const QString address = bus.start(scratch.path());
    QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");
    QVERIFY(QDBusConnection::connectToBus(address, bridgeName).isConnected());
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("reader")).isConnected());
    wasActive = QAccessible::isActive();
    // A runtime folder of the test's own, with a short path: a socket's
    // path may not be longer than 107 bytes, which a package build's
    // folder can exceed, and the front then rightly stays out.
    runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    runtime = QFile::encodeName(scratch.filePath(QStringLiteral("runtime")));
    QVERIFY(QDir().mkdir(QFile::decodeName(runtime)));
    qputenv("XDG_RUNTIME_DIR", runtime);
}

void TestApplicationBus::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(bridgeName);
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    bus.stop();
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

void TestApplicationBus::init()
{
    QVERIFY(QDBusConnection(bridgeName).registerVirtualObject(accessiblePath, &bridge, QDBusConnection::SubPath));
}

void TestApplicationBus::cleanup()
{
    offer.reset();
    setAccessibilityActive(wasActive);
    QDBusConnection(bridgeName).unregisterObject(accessiblePath);
    QDBusConnection(bridgeName).unregisterObject(QStringLiteral("/elsewhere"));
    qunsetenv("CONTINENTS_RIVERS_NO_APPLICATION_BUS");
    qputenv("XDG_RUNTIME_DIR", runtime);
}

QDBusMessage TestApplicationBus::ask(const QString &path, const QString &interface, const QString &member)
{
    const QDBusMessage question =
        QDBusMessage::createMethodCall(QDBusConnection(bridgeName).baseService(), path, interface, member);
    return QDBusConnection(QStringLiteral("reader")).call(question, QDBus::BlockWithGui, 5000);
}

void TestApplicationBus::standsInFrontOfTheBridge()
{
    offer.reset(accessibility::offerApplicationBus(nullptr));
    setAccessibilityActive(true);
    QTRY_VERIFY(QDBusConnection(bridgeName).objectRegisteredAt(accessiblePath) != &bridge);

    const QDBusMessage address = ask(rootPath, QStringLiteral("org.a11y.atspi.Application"),
                                     QStringLiteral("GetApplicationBusAddress"));
    QCOMPARE(address.type(), QDBusMessage::ReplyMessage);
    QVERIFY2(address.arguments().value(0).toString().startsWith(QStringLiteral("unix:path=") + QString::fromLocal8Bit(runtime)),
             qPrintable(address.arguments().value(0).toString()));
    const QDBusMessage role =
        ask(accessiblePath + QStringLiteral("/7"), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
    QCOMPARE(role.arguments().value(0).toString(), QStringLiteral("bridge"));

    // Gone, it puts the bridge back where it stood.
    offer.reset();
    QCOMPARE(QDBusConnection(bridgeName).objectRegisteredAt(accessiblePath), &bridge);
}

void TestApplicationBus::leavesTheBridgeAlone_data()
{
    QTest::addColumn<QString>("bridgePath");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("bridge elsewhere") << QStringLiteral("/elsewhere") << QByteArray() << QByteArray();
    QTest::newRow("turned off in the environment")
        << accessiblePath << QByteArray("CONTINENTS_RIVERS_NO_APPLICATION_BUS") << QByteArray("1");
    QTest::newRow("no runtime folder to listen in")
        << accessiblePath << QByteArray("XDG_RUNTIME_DIR") << QByteArray("/nonexistent");
}

void TestApplicationBus::leavesTheBridgeAlone()
{
    QFETCH(QString, bridgePath);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QDBusConnection bus(bridgeName);
    if (bridgePath != accessiblePath) {
        bus.unregisterObject(accessiblePath);
        QVERIFY(bus.registerVirtualObject(bridgePath, &bridge, QDBusConnection::SubPath));
    }
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);

    offer.reset(accessibility::offerApplicationBus(nullptr));
    setAccessibilityActive(true);
    // The front stands in, if at all, once the events posted as
    // accessibility came on are handled.
    QCoreApplication::processEvents();

    QCOMPARE(bus.objectRegisteredAt(bridgePath), &bridge);
    const QDBusMessage address =
        ask(bridgePath == accessiblePath ? rootPath : bridgePath + QStringLiteral("/root"),
            QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("GetApplicationBusAddress"));
    QCOMPARE(address.arguments().value(0).toString(), QStringLiteral("bridge"));
    if (bridgePath != accessiblePath)
        QVERIFY(!bus.objectRegisteredAt(accessiblePath));
}

QTEST_MAIN(TestApplicationBus)
#include "tst_applicationbus.moc"
