#include "screenreaderstatus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QVariantMap>
#include <QVersionNumber>

namespace {

// Qt's reader of the status is its bridge's private object with a slot
// serviceRegistered(), which reads the status and brings the bridge up or
// down as it finds it; Qt calls it only when the accessibility bus itself
// appears. The object has no parent to be found by, so it is recognised
// as it is made, when it takes its first child.
class StatusFollower : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QPointer<QObject> reader;

public slots:
    void statusChanged(const QString &interface, const QVariantMap &, const QStringList &)
    {
        if (reader && interface == QLatin1String("org.a11y.Status"))
            QMetaObject::invokeMethod(reader, "serviceRegistered", Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!reader && event->type() == QEvent::ChildAdded
            && watched->metaObject()->indexOfMethod("serviceRegistered()") >= 0
            && watched->metaObject()->indexOfSignal("enabledChanged(bool)") >= 0)
            reader = watched;
        return false;
    }
};

} // namespace

void accessibility::followScreenReaderStatus()
{
    // Register of workarounds: "A screen reader turned on after the program".
    if (QLibraryInfo::version() >= QVersionNumber(6, 8))
        return;
    auto *follower = new StatusFollower(QCoreApplication::instance());
    // Qt makes its bridge, and the reader with it, the first time anything
    // asks whether accessibility is active.
    QCoreApplication::instance()->installEventFilter(follower);
    QAccessible::isActive();
    QCoreApplication::instance()->removeEventFilter(follower);
    // Without the reader, or without a session bus, Qt is left as it is.
    if (!follower->reader
        || !QDBusConnection::sessionBus().connect(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), follower,
            SLOT(statusChanged(QString, QVariantMap, QStringList))))
        delete follower;
}

#include "screenreaderstatus.moc"
