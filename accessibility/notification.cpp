#include "notification.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

// What Qt before 6.8 offers to say something that has no focus of its own:
// the Notification role, and a "showing" state change whenever a widget is
// shown, which is what Orca reads a notification on. It reads the role,
// then the labels inside; a name it would say as well.
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(Notification *notification)
        : QAccessibleWidget(notification, QAccessible::Notification)
    {
    }
};

} // namespace

Notification::Notification(QWidget *window)
    : QWidget(window),
      shown(new QLabel(this))
{
    setObjectName(QStringLiteral("notification"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    shown->setGeometry(0, 0, 0, 0);
    hide();
}

// Hidden first, so that it shows up anew. The label tells a screen reader
// its new name as it takes the text, before the notification shows, so that
// a screen reader holding the old one in its cache reads the new one.
void Notification::say(const QString &text)
{
    hide();
    shown->setText(text);
    show();
}

QAccessibleInterface *notificationInterface(QObject *object)
{
    if (auto *notification = qobject_cast<Notification *>(object))
        return new NotificationAccessible(notification);
    return nullptr;
}
