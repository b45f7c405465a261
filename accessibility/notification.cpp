#include "notification.h"

#include <QAccessibleWidget>

namespace {

// What Qt before 6.8 offers to say something that has no focus of its own:
// the Notification role, and a "showing" state change whenever a widget is
// shown, which is what Orca reads a notification on.
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(Notification *notification)
        : QAccessibleWidget(notification, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Notification *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

Notification::Notification(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("notification"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// Hidden first, so that it shows up anew; the new name goes out before it
// does, so that a screen reader holding the old one in its cache reads the
// new one.
void Notification::say(const QString &text)
{
    spoken = text;
    hide();
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    show();
}

QAccessibleInterface *notificationInterface(QObject *object)
{
    if (auto *notification = qobject_cast<Notification *>(object))
        return new NotificationAccessible(notification);
    return nullptr;
}
