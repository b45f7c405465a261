#include "continentframe.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

ContinentFrame::ContinentFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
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
    painter.setPen(m_inkBorder ? palette().color(QPalette::WindowText)
                               : palette().color(backgroundRole()).darker(112));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, 2, 2);
    style()->drawItemText(&painter, title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), option.text, QPalette::WindowText);
}
