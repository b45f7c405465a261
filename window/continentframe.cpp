#include "continentframe.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

// What Qt says of a group box, named by its title and labelling the buttons
// in it, with the buttons in their order on the screen. Qt would give them
// in the order they are stacked, bottom strip first, and a screen reader
// would then call the top one the sixth of six.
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

QAccessibleInterface *accessibleFrame(const QString &, QObject *object)
{
    if (auto *frame = qobject_cast<ContinentFrame *>(object))
        return new FrameAccessible(frame);
    return nullptr;
}

} // namespace

ContinentFrame::ContinentFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    // Once, and before anything asks for a frame's interface, or Qt keeps
    // its default one.
    static const bool installed = (QAccessible::installFactory(accessibleFrame), true);
    Q_UNUSED(installed);
}

// Qt keeps children in the order they are stacked, bottom strip first.
QWidgetList ContinentFrame::column() const
{
    QWidgetList shown;
    for (QObject *object : children())
        if (auto *child = qobject_cast<QWidget *>(object); child && child->isVisibleTo(this))
            shown << child;
    std::stable_sort(shown.begin(), shown.end(), [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    return shown;
}

void ContinentFrame::paintEvent(QPaintEvent *)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect title = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The border starts below the title, where the style starts its own.
    const int titleHeight =
        std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this), fontMetrics().height());
    const QRectF border = QRectF(rect()).adjusted(0.5, titleHeight + 3 + 0.5, -0.5, -0.5);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A shade darker than what it stands on, as the style's own border is.
    painter.setPen(palette().color(backgroundRole()).darker(112));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, 2, 2);
    style()->drawItemText(&painter, title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), option.text, QPalette::WindowText);
}
