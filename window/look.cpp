#include "look.h"

#include "catalogue/catalogue.h"
#include "utf8.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace look {

QFont windowFont()
{
    return QFont(QStringLiteral("Times New Roman"), 12);
}

int riverRowHeight(const QFont &font)
{
    // Every letter of every river name, each once.
    static const QString letters = [] {
        QString found;
        for (const auto &river : catalogue::rivers)
            for (const QChar letter : fromUtf8(river.name))
                if (!found.contains(letter))
                    found.append(letter);
        return found;
    }();
    // Qt makes rows as tall as the font's ascent and descent, which the feet
    // of д and the tail of у overshoot. The font's line spacing covered them
    // only while Qt counted the font's leading in it, which Qt 6.8 no longer
    // does. A line's ink reaches as high and as low as its letters' do.
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(letters);
    // The style centres the font's height in the row, which puts the
    // baseline this far below the row's middle.
    const qreal baseline = (metrics.ascent() - metrics.descent()) / 2;
    const qreal halfHeight = std::max(baseline + ink.bottom(), -(baseline + ink.top()));
    return int(std::ceil(2 * halfHeight));
}

void colour(QWidget *widget, const QColor &background)
{
    // Buttons fill with the Button role, other widgets with Window. Labels,
    // the group's title and our focus rings draw in WindowText, buttons
    // their captions in ButtonText, and an option's circle is Base with a
    // Text dot.
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), background);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    if (widget->backgroundRole() == QPalette::Button) {
        palette.setColor(QPalette::Base, circleColour);
        palette.setColor(QPalette::Text, ink);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void colourWindow(QWidget *window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, windowColour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace look
