#include "continentframe.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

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
