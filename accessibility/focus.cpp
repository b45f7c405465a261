#include "focus.h"

#include "window/riverlist.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>

#include <utility>

FocusFollower::FocusFollower(RiverList *rivers, QObject *parent)
    : QObject(parent), rivers(rivers)
{
    // Qt tells a screen reader that the focus is on a river as the river
    // becomes current in the focused list, after the choice it makes.
    connect(rivers->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (this->rivers->hasFocus()) {
                    reportedRow = current.row();
                    tell();
                }
            });
    rivers->installEventFilter(this);
}

FocusFollower::Focus FocusFollower::focus() const
{
    QWidget *widget = QApplication::focusWidget();
    return {widget, widget == rivers ? reportedRow : -1};
}

bool FocusFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rivers && event->type() == QEvent::FocusIn) {
        reportedRow = -1;
        tell();
        enteredWith =
            static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason ? -1 : rivers->chosenRow();
    }
    return QObject::eventFilter(watched, event);
}

// Only a screen reader listening is told, and only then is this asked: a
// click with none costs no posted event.
void FocusFollower::tell()
{
    if (QAccessible::isActive() && !std::exchange(told, true))
        QMetaObject::invokeMethod(this, [this] { told = false; }, Qt::QueuedConnection);
}
