// What the program takes from the desktop's settings portal: GNOME's text
// scaling factor and high contrast, read before the window shows and
// followed while it runs. A portal of the test's own answers on a bus of
// the test's own, which starts nothing by itself; the portal lives in a
// thread of its own, as a real one lives in a process of its own, so that
// the program may wait for it.
#include "app/desktopsettings.h"
#include "testbus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString a11yGroup = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString factorKey = QStringLiteral("text-scaling-factor");

// What a portal keeps, by group and key.
using Values = QMap<std::pair<QString, QString>, QVariant>;

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    Values values;
    // A portal that takes the question and never answers.
    bool hung = false;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (hung) {
            setDelayedReply(true);
            return {};
        }
        const auto found = values.constFind({group, key});
        if (found == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(*found);
    }
};

} // namespace

class TestDesktopSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // First: every test after it asks for the QDBusVariant type, which a
    // program with no screen reader has never done before it listens.
    void portalStartedLater();
    void readBeforeTheWindowShows_data();
    void readBeforeTheWindowShows();
    void noPortal();
    void hungPortalDelaysLittle();
    void changesFollowed();
    void textScaleLeftToX11();

private:
    void startPortal(const Values &values, bool hung = false);
    void settingChanged(const QString &group, const QString &key, const QVariant &value);

    QTemporaryDir scratch;
    TestBus bus;
    QString address;
    QThread portalThread;
    FakePortal *portal = nullptr;
    int connections = 0;
    QString portalConnection;
};

void TestDesktopSettings::initTestCase()
{
    QVERIFY(scratch.isValid());
    address = bus.start(scratch.path());
    QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");
    portalThread.start();
}

void TestDesktopSettings::cleanupTestCase()
{
    portalThread.quit();
    portalThread.wait();
    bus.stop();
}

void TestDesktopSettings::init()
{
    portalConnection = QStringLiteral("portal%1").arg(++connections);
}

void TestDesktopSettings::cleanup()
{
    QDBusConnection::disconnectFromBus(portalConnection);
    if (portal) {
        portal->deleteLater();
        portal = nullptr;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

void TestDesktopSettings::startPortal(const Values &values, bool hung)
{
    portal = new FakePortal;
    portal->values = values;
    portal->hung = hung;
    portal->moveToThread(&portalThread);
    QDBusConnection bus = QDBusConnection::connectToBus(address, portalConnection);
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(portalPath, portal, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(portalName));
}

void TestDesktopSettings::settingChanged(const QString &group, const QString &key, const QVariant &value)
{
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(QDBusConnection(portalConnection).send(signal));
}

void TestDesktopSettings::readBeforeTheWindowShows_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<qreal>("textScale");
    QTest::addColumn<bool>("highContrast");
    QTest::newRow("nothing set") << Values{} << 1.0 << false;
    QTest::newRow("Large Text") << Values{{{interfaceGroup, factorKey}, 1.25}} << 1.25 << false;
    // Portals before 1.18 wrap the value once more than they say.
    QTest::newRow("a value wrapped twice")
        << Values{{{interfaceGroup, factorKey}, QVariant::fromValue(QDBusVariant(1.5))}} << 1.5 << false;
    QTest::newRow("a factor that is no number") << Values{{{interfaceGroup, factorKey}, QStringLiteral("big")}}
                                                << 1.0 << false;
    QTest::newRow("a factor of nothing") << Values{{{interfaceGroup, factorKey}, 0.0}} << 1.0 << false;
    QTest::newRow("GNOME's high contrast")
        << Values{{{a11yGroup, QStringLiteral("high-contrast")}, true}} << 1.0 << true;
    QTest::newRow("high contrast off") << Values{{{a11yGroup, QStringLiteral("high-contrast")}, false}} << 1.0
                                       << false;
    QTest::newRow("the portals' contrast asked for")
        << Values{{{appearanceGroup, QStringLiteral("contrast")}, 1u}} << 1.0 << true;
    QTest::newRow("the portals' contrast not asked for")
        << Values{{{appearanceGroup, QStringLiteral("contrast")}, 0u}} << 1.0 << false;
    QTest::newRow("both")
        << Values{{{interfaceGroup, factorKey}, 2.0}, {{a11yGroup, QStringLiteral("high-contrast")}, true}}
        << 2.0 << true;
}

// With a portal running, what it keeps is known once the settings are made,
// before any event is handled: the window never shows at the wrong size.
void TestDesktopSettings::readBeforeTheWindowShows()
{
    QFETCH(Values, values);
    QFETCH(qreal, textScale);
    QFETCH(bool, highContrast);
    startPortal(values);
    const DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    QCOMPARE(settings.textScale(), textScale);
    QCOMPARE(settings.highContrast(), highContrast);
}

void TestDesktopSettings::noPortal()
{
    DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    QSignalSpy scaled(&settings, &DesktopSettings::textScaleChanged);
    QCOMPARE(settings.textScale(), 1.0);
    QCOMPARE(settings.highContrast(), false);
    // Not on a bus at all, as on a desktop without one.
    const DesktopSettings nowhere(QDBusConnection(QStringLiteral("no such connection")));
    QCOMPARE(nowhere.textScale(), 1.0);
    // The questions come back unanswered, and change nothing.
    QTest::qWait(50);
    QCOMPARE(scaled.count(), 0);
}

// A portal that hangs costs the start a second at most; its settings then
// stay the program's own.
void TestDesktopSettings::hungPortalDelaysLittle()
{
    startPortal({{{interfaceGroup, factorKey}, 2.0}}, true);
    QElapsedTimer clock;
    clock.start();
    const DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("the start waited %1 ms").arg(clock.elapsed())));
    QCOMPARE(settings.textScale(), 1.0);
}

void TestDesktopSettings::changesFollowed()
{
    startPortal({});
    DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    QSignalSpy scaled(&settings, &DesktopSettings::textScaleChanged);
    QSignalSpy contrasted(&settings, &DesktopSettings::highContrastChanged);

    settingChanged(interfaceGroup, factorKey, 1.5);
    QTRY_COMPARE(scaled.count(), 1);
    QCOMPARE(scaled.at(0).at(0).toReal(), 1.5);
    QCOMPARE(settings.textScale(), 1.5);

    settingChanged(a11yGroup, QStringLiteral("high-contrast"), true);
    QTRY_COMPARE(contrasted.count(), 1);
    QCOMPARE(contrasted.at(0).at(0).toBool(), true);
    // Asked for twice over, then let go of by one of the two: still on.
    settingChanged(appearanceGroup, QStringLiteral("contrast"), 1u);
    settingChanged(a11yGroup, QStringLiteral("high-contrast"), false);
    // A key of no concern, then one that turns it off: only the last counts.
    settingChanged(interfaceGroup, QStringLiteral("cursor-size"), 48);
    settingChanged(appearanceGroup, QStringLiteral("contrast"), 0u);
    QTRY_COMPARE(contrasted.count(), 2);
    QCOMPARE(contrasted.at(1).at(0).toBool(), false);
    QCOMPARE(scaled.count(), 1);
}

// A portal that starts after the program is heard from all the same.
void TestDesktopSettings::portalStartedLater()
{
    DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    QSignalSpy scaled(&settings, &DesktopSettings::textScaleChanged);
    startPortal({});
    settingChanged(interfaceGroup, factorKey, 1.25);
    QTRY_COMPARE(scaled.count(), 1);
    QCOMPARE(settings.textScale(), 1.25);
}

// On X11 GNOME hands the factor to every program in the screen's dots per
// inch; anywhere else it is the program's to apply.
void TestDesktopSettings::textScaleLeftToX11()
{
    QCOMPARE(textScaleAppliesTo(QStringLiteral("xcb")), false);
    QCOMPARE(textScaleAppliesTo(QStringLiteral("wayland")), true);
    QCOMPARE(textScaleAppliesTo(QStringLiteral("wayland-egl")), true);
}

QTEST_GUILESS_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
