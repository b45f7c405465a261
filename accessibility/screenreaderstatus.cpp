#include "screenreaderstatus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QPointer>
#include <QVariantMap>

namespace {

// Qt's reader of the status is a private object of its bridge, whose slot
// serviceRegistered() reads the status and, where it changed, connects to
// the accessibility bus and tells the bridge; its slot connectA11yBus()
// connects and tells the bridge the status it last read. Qt calls them
// only when the accessibility bus itself appears. On X11, where the bus
// also names itself on the screen, Qt 6.4 connects as it starts and reads
// the status as on, but tells its bridge before the bridge listens: the
// bridge stays off until it is told again. The object has no parent to be
// found by, so it is recognised as it is made, when it takes its first
// child.
class StatusFollower : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QPointer<QObject> reader;

public slots:
    void statusChanged(const QString &interface, const QVariantMap &, const QStringList &)
    {
        if (!reader || interface != QLatin1String("org.a11y.Status"))
            return;
        QMetaObject::invokeMethod(reader, "serviceRegistered");
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress"));
        QDBusConnection::sessionBus().callWithCallback(ask, this, SLOT(busFound(QString)));
    }

    void busFound(const QString &address)
    {
        if (reader && !address.isEmpty())
            QMetaObject::invokeMethod(reader, "connectA11yBus", Q_ARG(QString, address));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QMetaObject *meta = watched->metaObject();
        if (!reader && event->type() == QEvent::ChildAdded && meta->indexOfMethod("serviceRegistered()") >= 0
            && meta->indexOfMethod("connectA11yBus(QString)") >= 0 && meta->indexOfSignal("enabledChanged(bool)") >= 0)
            reader = watched;
        return false;
    }
};

} // namespace

void accessibility::followScreenReaderStatus()
{
    // Register of workarounds (docs/workarounds.md): "A screen reader
    // turned on after the program".
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return;
#endif
    auto *follower = new StatusFollower(QCoreApplication::instance());
    // Listening first: a change after Qt's bridge read the status is heard.
    const QString service = QStringLiteral("org.a11y.Bus"), path = QStringLiteral("/org/a11y/bus"),
                  properties = QStringLiteral("org.freedesktop.DBus.Properties"),
                  changed = QStringLiteral("PropertiesChanged");
    const char *slot = SLOT(statusChanged(QString, QVariantMap, QStringList));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.connect(service, path, properties, changed, follower, slot)) {
        delete follower;
        return;
    }
    // Qt makes its bridge, and the reader with it, the first time anything
    // asks whether accessibility is active.
    QCoreApplication::instance()->installEventFilter(follower);
    QAccessible::isActive();
    QCoreApplication::instance()->removeEventFilter(follower);
    // Without the reader Qt is left as it is.
    if (!follower->reader) {
        bus.disconnect(service, path, properties, changed, follower, slot);
        delete follower;
    }
}

#include "screenreaderstatus.moc"
