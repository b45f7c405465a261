#include "accessibility.h"

#include "announcer.h"
#include "reportaccessible.h"
#include "riveraccessible.h"
#include "windowaccessible.h"
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include "notification.h"
#endif

#include "window/continentbutton.h"
#include "window/continentframe.h"
#include "window/mainwindow.h"
#include "window/reportarea.h"
#include "window/riverlist.h"

#include <QAccessibleWidget>
#include <QButtonGroup>

namespace {

// The group box round the continents, named by its title and labelling the
// buttons in it, with the buttons in their order on the screen. Qt would
// give them in the order they are stacked, bottom strip first, and a screen
// reader would then call the top one the sixth of six.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(ContinentFrame *frame)
        : QAccessibleWidget(frame, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return frame()->title().remove(u'&');
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && !frame()->title().isEmpty())
            for (QWidget *button : frame()->column())
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button))
                    found.append({iface, QAccessible::Labelled});
        return found;
    }

    int childCount() const override { return int(frame()->column().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList buttons = frame()->column();
        return index >= 0 && index < buttons.size() ? QAccessible::queryAccessibleInterface(buttons.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(frame()->column().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    const ContinentFrame *frame() const { return static_cast<const ContinentFrame *>(widget()); }
};

// A continent's option button, as Qt's own radio button interface gives it,
// with a description worked out when a screen reader asks.
class ContinentAccessible : public QAccessibleWidget {
public:
    explicit ContinentAccessible(ContinentButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(u'&');
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            if (const Announcer *announcer = Announcer::of(widget()); announcer && button()->group())
                return announcer->continentDescription(button()->group()->id(button()));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    // Toggling a continent chooses it, as a click does; Qt's own would check
    // it without the click the lesson follows.
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == toggleAction() && widget()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ContinentButton *button() const { return static_cast<ContinentButton *>(widget()); }
};

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (auto *area = qobject_cast<ReportArea *>(object))
        return new ReportAccessible(area);
    if (auto *list = qobject_cast<RiverList *>(object))
        return new RiverListAccessible(list);
    if (auto *button = qobject_cast<ContinentButton *>(object))
        return new ContinentAccessible(button);
    if (auto *frame = qobject_cast<ContinentFrame *>(object))
        return new FrameAccessible(frame);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0) // register: "An announcement before Qt 6.8"
    if (QAccessibleInterface *notification = notificationInterface(object))
        return notification;
#endif
    if (auto *window = qobject_cast<MainWindow *>(object))
        return new WindowAccessible(window);
    return nullptr;
}

} // namespace

void accessibility::install()
{
    static const bool installed = (QAccessible::installFactory(windowInterface), true);
    Q_UNUSED(installed);
}
