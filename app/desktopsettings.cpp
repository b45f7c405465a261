#include "desktopsettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <cmath>

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting {
    const char *group;
    const char *key;
};
// GNOME's own keys, which its portals serve as they are, and the portals'
// shared one for contrast, which GNOME sets along with its own.
constexpr Setting settings[] = {
    {"org.gnome.desktop.interface", "text-scaling-factor"},
    {"org.gnome.desktop.a11y.interface", "high-contrast"},
    {"org.freedesktop.appearance", "contrast"},
};

// Older portals wrap the value of Read in one variant more than they say.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopSettings::DesktopSettings(QObject *parent)
    : DesktopSettings(QDBusConnection::sessionBus(), parent)
{
}

DesktopSettings::DesktopSettings(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    QDBusConnection connection(bus);
    // Qt D-Bus finds the slot's argument types by name, and knows a
    // QDBusVariant by its name only once something has asked for its type;
    // before that the connection fails without a word. Qt's AT-SPI bridge
    // asks, so only a program with no screen reader listening missed every
    // change.
    qRegisterMetaType<QDBusVariant>();
    // A portal that starts later is followed too: Qt D-Bus watches the name.
    connection.connect(portal, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QString, QString, QDBusVariant)));

    // All three asked at once, so that a running portal costs the start one
    // round trip. One that is not running yet is started by the asking and
    // answers later; the window then follows, as with any change.
    const bool running = connection.interface()->isServiceRegistered(portal);
    QList<QDBusPendingCallWatcher *> asked;
    for (const Setting &setting : settings) {
        const QString group = QLatin1String(setting.group), key = QLatin1String(setting.key);
        QDBusMessage read = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        read << group << key;
        // Waited for only so long: a portal that hangs must not keep the
        // window from showing.
        QDBusPendingCall call = connection.asyncCall(read, running ? 1000 : -1);
        auto *watcher = new QDBusPendingCallWatcher(call, this);
        asked.append(watcher);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher *answered) {
                    const QDBusPendingReply<QDBusVariant> reply = *answered;
                    // A portal without the setting answers with an error;
                    // the program's own look stays.
                    if (reply.isValid())
                        take(group, key, reply.value().variant());
                    answered->deleteLater();
                });
    }
    if (running)
        for (auto *watcher : std::as_const(asked))
            watcher->waitForFinished();
}

void DesktopSettings::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    take(group, key, value.variant());
}

void DesktopSettings::take(const QString &group, const QString &key, const QVariant &wrapped)
{
    const QVariant value = unwrapped(wrapped);
    const bool wasHigh = highContrast();
    if (group == QLatin1String(settings[0].group) && key == QLatin1String(settings[0].key)) {
        bool ok = false;
        const qreal factor = value.toDouble(&ok);
        if (!ok || !std::isfinite(factor) || factor <= 0 || factor == m_textScale)
            return;
        m_textScale = factor;
        emit textScaleChanged(factor);
        return;
    }
    if (group == QLatin1String(settings[1].group) && key == QLatin1String(settings[1].key))
        m_gnomeHighContrast = value.toBool();
    else if (group == QLatin1String(settings[2].group) && key == QLatin1String(settings[2].key))
        m_contrastPreferred = value.toUInt() == 1;
    else
        return;
    if (highContrast() != wasHigh)
        emit highContrastChanged(highContrast());
}

bool textScaleAppliesTo(const QString &platformName)
{
    return platformName != QLatin1String("xcb");
}
