#include "applicationbus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDir>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>

namespace {

// How Qt's bridge stands on the accessibility bus, as Qt 6.4 to 6.11 have
// it: its connection's name, and the path it answers under for every
// accessible object. A screen reader reads the cache first on a program's
// own bus.
const QString bridgeConnection = QStringLiteral("a11y");
const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString cachePath = QStringLiteral("/org/a11y/atspi/cache");

// Register of workarounds (docs/workarounds.md): "The program's own bus for
// screen readers".
constexpr bool bridgeKnown = QT_VERSION < QT_VERSION_CHECK(6, 12, 0);

// Qt's handler for every accessible object, as the front found it
// registered on the accessibility bus.
QPointer<QDBusVirtualObject> bridge;

bool asksForApplicationBus(const QDBusMessage &message)
{
    return message.type() == QDBusMessage::MethodCallMessage
        && message.interface() == QLatin1String("org.a11y.atspi.Application")
        && message.member() == QLatin1String("GetApplicationBusAddress");
}

// The object a question is about, valid, or none. The bridge's paths end
// in the object's id, the application's in "root".
QAccessibleInterface *askedAbout(const QDBusMessage &message)
{
    bool isId = false;
    const QAccessible::Id id = message.path().section(QLatin1Char('/'), -1).toUInt(&isId);
    QAccessibleInterface *object = isId ? QAccessible::accessibleInterface(id) : nullptr;
    return object && object->isValid() ? object : nullptr;
}

// The question asked again of the bridge on the accessibility bus, within
// this process through Qt D-Bus's local loop, without the bus daemon.
QDBusMessage askedOnBus(const QDBusMessage &message)
{
    const QDBusConnection bus(bridgeConnection);
    QDBusMessage question =
        QDBusMessage::createMethodCall(bus.baseService(), message.path(), message.interface(), message.member());
    question.setArguments(message.arguments());
    return bus.call(question);
}

// Qt's bridge, before Qt 6.6.1, gives a control's place in its window by
// moving only its top left corner there: its width and height grow by as
// much as the window stands from the screen's corner. GNOME's magnifier
// asks for that place and centres its view on its middle, that far off
// the control. The place is answered here as the bridge means it. Register
// of workarounds (docs/workarounds.md): "A control's place in its window".
bool answeredWindowExtents(const QDBusMessage &message, const QDBusConnection &connection)
{
    constexpr bool bridgeWrong = QT_VERSION < QT_VERSION_CHECK(6, 6, 1);
    constexpr uint windowCoordinates = 1;
    if (!bridgeWrong || message.member() != QLatin1String("GetExtents")
        || message.interface() != QLatin1String("org.a11y.atspi.Component"))
        return false;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 1 || arguments[0].toUInt() != windowCoordinates)
        return false;
    // The application's place, asked under "root", the bridge gives right.
    QAccessibleInterface *control = askedAbout(message);
    if (!control)
        return false;
    const QAccessibleInterface *window = control;
    while (window && window->role() != QAccessible::Window)
        window = window->parent();
    QRect place = control->rect();
    if (window)
        place.translate(-window->rect().topLeft());
    return connection.send(message.createReply(QVariant::fromValue(place)));
}

// Qt's bridge calls every list item transient, and libatspi keeps nothing
// of a transient object: a toolkit's rows come and go with their model and
// their paths are taken again by others. This program's rows are fixed,
// one for each river of the catalogue, so a screen reader may keep what it
// learnt of a row, its role, name, parent and interfaces, and learn the
// rest from the events, where it asked each of them again for every event
// (one row its role some five hundred times in eight choices). The bridge's
// answer is taken as it is, less that one state. Register of workarounds
// (docs/workarounds.md): "Rows a screen reader keeps".
bool answeredRowState(const QDBusMessage &message, const QDBusConnection &connection)
{
    constexpr uint transientState = 28; // AtspiStateType's ATSPI_STATE_TRANSIENT
    static bool askingBridge = false;   // the bridge's own answer, asked for below
    if (askingBridge || message.member() != QLatin1String("GetState")
        || message.interface() != QLatin1String("org.a11y.atspi.Accessible"))
        return false;
    const QAccessibleInterface *row = askedAbout(message);
    if (!row || row->role() != QAccessible::ListItem)
        return false;
    // The front below takes the question on the bus, and hands it to the
    // bridge while askingBridge holds.
    askingBridge = true;
    const QDBusMessage answer = askedOnBus(message);
    askingBridge = false;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1)
        return false;
    QList<uint> states = qdbus_cast<QList<uint>>(answer.arguments().constFirst());
    if (states.isEmpty())
        return false;
    states[0] &= ~(1u << transientState);
    return connection.send(message.createReply(QVariant::fromValue(states)));
}

// Stands where Qt's bridge would stand on the accessibility bus: it tells
// where the program's own bus is, which Qt's bridge cannot, and hands every
// other question to the bridge's handler as it came.
class BusFront : public QDBusVirtualObject {
public:
    BusFront(const QString &address, QObject *parent)
        : QDBusVirtualObject(parent), address(address)
    {
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (asksForApplicationBus(message))
            return connection.send(message.createReply(address));
        if (answeredWindowExtents(message, connection) || answeredRowState(message, connection))
            return true;
        return bridge && bridge->handleMessage(message, connection);
    }

    QString introspect(const QString &path) const override
    {
        return bridge ? bridge->introspect(path) : QString();
    }

private:
    QString address;
};

// Whether the answer to a question names no object: a name, a count, a
// state, a role, text, a place, a value, an action. Qt's bridge can answer
// those on the screen reader's own connection itself.
bool answerNamesNoObject(const QDBusMessage &message)
{
    const QString interface = message.interface();
    const QString member = message.member();
    if (interface == QLatin1String("org.freedesktop.DBus.Properties")) {
        static const QStringList plain = {
            QStringLiteral("Name"),          QStringLiteral("Description"),   QStringLiteral("ChildCount"),
            QStringLiteral("Locale"),        QStringLiteral("AccessibleId"),  QStringLiteral("NActions"),
            QStringLiteral("CaretOffset"),   QStringLiteral("CharacterCount"), QStringLiteral("CurrentValue"),
            QStringLiteral("MinimumValue"),  QStringLiteral("MaximumValue"),  QStringLiteral("MinimumIncrement"),
            QStringLiteral("ToolkitName"),   QStringLiteral("Version"),       QStringLiteral("AtspiVersion"),
            QStringLiteral("Id"),
        };
        const QList<QVariant> arguments = message.arguments();
        return member == QLatin1String("Get") && arguments.size() == 2 && plain.contains(arguments[1].toString());
    }
    if (interface == QLatin1String("org.a11y.atspi.Accessible")) {
        static const QStringList plain = {
            QStringLiteral("GetIndexInParent"), QStringLiteral("GetState"),     QStringLiteral("GetRole"),
            QStringLiteral("GetRoleName"),      QStringLiteral("GetLocalizedRoleName"),
            QStringLiteral("GetAttributes"),    QStringLiteral("GetInterfaces"),
        };
        return plain.contains(member);
    }
    if (interface == QLatin1String("org.a11y.atspi.Component"))
        return member != QLatin1String("GetAccessibleAtPoint");
    return interface == QLatin1String("org.a11y.atspi.Text") || interface == QLatin1String("org.a11y.atspi.Action")
        || interface == QLatin1String("org.a11y.atspi.Value");
}

// Answers a screen reader on its own connection. Qt's bridge names an
// object in its answers by the connection it answers on, which must be the
// program's name on the accessibility bus for a screen reader to tie it to
// the events it hears there; so a question whose answer names an object
// goes to the bridge on that bus, within this process and without the bus
// daemon, and its answer comes back here. Most questions name none, and the
// bridge answers those here directly.
class PeerRelay : public QDBusVirtualObject {
public:
    using QDBusVirtualObject::QDBusVirtualObject;

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &peer) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (answeredWindowExtents(message, peer) || answeredRowState(message, peer))
            return true;
        if (answerNamesNoObject(message)) {
            return bridge && bridge->handleMessage(message, peer);
        }
        const QDBusMessage answer = askedOnBus(message);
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
    }

    ~ApplicationBus() override
    {
        QAccessible::removeActivationObserver(this);
        // Qt's bridge back where it stood.
        QDBusConnection bus(bridgeConnection);
        if (front && bridge && bus.objectRegisteredAt(accessiblePath) == front) {
            bus.unregisterObject(accessiblePath);
            bus.registerVirtualObject(accessiblePath, bridge, QDBusConnection::SubPath);
        }
    }

private:
    // Qt's bridge tells of its activation just before it registers on the
    // bus, so the front stands in once the bridge has.
    void accessibilityActiveChanged(bool active) override
    {
        if (active && !front && bridgeKnown
            && qEnvironmentVariableIsEmpty("CONTINENTS_RIVERS_NO_APPLICATION_BUS"))
            QMetaObject::invokeMethod(this, &ApplicationBus::standInFront, Qt::QueuedConnection);
    }

    // Anything not as expected leaves Qt's bridge answering alone on the
    // accessibility bus, as it would without this program's help.
    void standInFront()
    {
        QDBusConnection bus(bridgeConnection);
        auto *handler = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath));
        if (front || !handler)
            return;
        // The runtime directory is the user's alone, and the socket there
        // goes with the server; without one there is nowhere safe to listen.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QDir(runtime).exists())
            return;
        auto *server = new QDBusServer(
            QStringLiteral("unix:dir=") + QString::fromLatin1(QUrl::toPercentEncoding(runtime, "/")), this);
        if (!server->isConnected()) {
            delete server;
            return;
        }
        connect(server, &QDBusServer::newConnection, this, [this](const QDBusConnection &connection) {
            QDBusConnection peer(connection);
            peer.registerVirtualObject(accessiblePath, &relay, QDBusConnection::SubPath);
            peer.registerVirtualObject(cachePath, &relay);
        });
        bridge = handler;
        front = new BusFront(server->address(), server);
        bus.unregisterObject(accessiblePath);
        if (!bus.registerVirtualObject(accessiblePath, front, QDBusConnection::SubPath)) {
            bus.registerVirtualObject(accessiblePath, handler, QDBusConnection::SubPath);
            delete server;
        }
    }

    QPointer<BusFront> front;
    PeerRelay relay;
};

} // namespace

QObject *accessibility::offerApplicationBus(QObject *parent)
{
    return new ApplicationBus(parent);
}
