#include "applicationbus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDir>
#include <QPointer>
#include <QUrl>

namespace {

// Where Qt's bridge answers for every accessible object, and where it keeps
// the cache a screen reader reads first on a program's own bus. The name of
// its connection to the accessibility bus is the bridge's own choice.
const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString cachePath = QStringLiteral("/org/a11y/atspi/cache");
const QString bridgeConnection = QStringLiteral("a11y");

bool asksForApplicationBus(const QDBusMessage &message)
{
    return message.type() == QDBusMessage::MethodCallMessage
        && message.interface() == QLatin1String("org.a11y.atspi.Application")
        && message.member() == QLatin1String("GetApplicationBusAddress");
}

// Stands where Qt's bridge stood on the accessibility bus: it tells where
// the program's own bus is, which Qt's bridge cannot, and hands every other
// question to the bridge as it came.
class BusFront : public QDBusVirtualObject {
public:
    BusFront(QDBusVirtualObject *bridge, const QString &address, QObject *parent)
        : QDBusVirtualObject(parent), bridge(bridge), address(address)
    {
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (asksForApplicationBus(message))
            return connection.send(message.createReply(address));
        return bridge && bridge->handleMessage(message, connection);
    }

    QString introspect(const QString &path) const override
    {
        return bridge ? bridge->introspect(path) : QString();
    }

private:
    QPointer<QDBusVirtualObject> bridge;
    QString address;
};

// Answers a screen reader on its own connection. Qt's bridge names every
// object in its answers by the program's name on the accessibility bus,
// which a screen reader needs to tie them to the events it hears there; so
// each question goes to the bridge on that bus, within this process and
// without the bus daemon, and its answer comes back here.
class PeerRelay : public QDBusVirtualObject {
public:
    using QDBusVirtualObject::QDBusVirtualObject;

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &peer) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QDBusConnection bus(bridgeConnection);
        QDBusMessage question =
            QDBusMessage::createMethodCall(bus.baseService(), message.path(), message.interface(), message.member());
        question.setArguments(message.arguments());
        const QDBusMessage answer = bus.call(question);
        if (!message.isReplyRequired())
            return true;
        if (answer.type() == QDBusMessage::ErrorMessage)
            return peer.send(message.createErrorReply(answer.errorName(), answer.errorMessage()));
        return peer.send(message.createReply(answer.arguments()));
    }

    QString introspect(const QString &) const override { return {}; }
};

class ApplicationBus : public QObject, private QAccessible::ActivationObserver {
public:
    explicit ApplicationBus(QObject *parent)
        : QObject(parent)
    {
        QAccessible::installActivationObserver(this);
        if (QAccessible::isActive())
            offerLater();
    }

    ~ApplicationBus() override { QAccessible::removeActivationObserver(this); }

private:
    // Qt's bridge tells of its activation before it registers on the bus,
    // and registers before it returns to the event loop, where a screen
    // reader's first question waits behind this.
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            offerLater();
    }

    void offerLater()
    {
        QMetaObject::invokeMethod(this, &ApplicationBus::offer, Qt::QueuedConnection);
    }

    void offer()
    {
        if (server)
            return;
        QDBusConnection bus(bridgeConnection);
        auto *bridge = bus.isConnected() ? qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath))
                                         : nullptr;
        // The runtime directory is the user's alone, and the socket there
        // goes with the server; without one there is nowhere safe to listen.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!bridge || runtime.isEmpty() || !QDir(runtime).exists())
            return;
        server = new QDBusServer(QStringLiteral("unix:dir=")
                                     + QString::fromLatin1(QUrl::toPercentEncoding(runtime, "/")),
                                 this);
        if (!server->isConnected()) {
            delete server;
            return;
        }
        connect(server, &QDBusServer::newConnection, this, [this](const QDBusConnection &connection) {
            QDBusConnection peer(connection);
            peer.registerVirtualObject(accessiblePath, &relay, QDBusConnection::SubPath);
            peer.registerVirtualObject(cachePath, &relay);
        });
        auto *front = new BusFront(bridge, server->address(), this);
        bus.unregisterObject(accessiblePath);
        if (!bus.registerVirtualObject(accessiblePath, front, QDBusConnection::SubPath)) {
            // Qt's bridge answers alone again, as it did before.
            bus.registerVirtualObject(accessiblePath, bridge, QDBusConnection::SubPath);
            delete front;
            delete server;
        }
    }

    QPointer<QDBusServer> server;
    PeerRelay relay;
};

} // namespace

void accessibility::offerApplicationBus()
{
    static const bool offered = (new ApplicationBus(QCoreApplication::instance()), true);
    Q_UNUSED(offered);
}
