/*
 * Gives accessibility clients a window's children from one filtered list, rebuilt on each call, so
 * that the count, the lookup by index and the reverse lookup agree while the widgets stay as they
 * are.
 */
#include "windowaccessible.h"

#include <QFocusFrame>
#include <QWidget>

WindowAccessible::WindowAccessible(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

int WindowAccessible::childCount() const
{
    return int(shownChildren().size());
}

QAccessibleInterface *WindowAccessible::child(int index) const
{
    const QWidgetList children = shownChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int WindowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
}

QWidgetList WindowAccessible::shownChildren() const
{
    QWidgetList shown;
    for (QObject *object : widget()->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // isVisibleTo() disregards whether the window itself is shown yet, so children count even
        // before show(), when isVisible() would be false.
        if (child && !child->isWindow() && child->isVisibleTo(widget()) && !qobject_cast<QFocusFrame *>(child))
            shown << child;
    }
    return shown;
}
