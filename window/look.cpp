#include "look.h"

#include "catalogue/catalogue.h"
#include "utf8.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace look {

QRect scaled(const QRect &place, qreal textScale)
{
    if (textScale == 1)
        return place;
    const auto edge = [textScale](int pixels) { return int(std::lround(pixels * textScale)); };
    return QRect(QPoint(edge(place.left()), edge(place.top())),
                 QPoint(edge(place.left() + place.width()) - 1, edge(place.top() + place.height()) - 1));
}

QSize scaled(const QSize &size, qreal textScale)
{
    return scaled(QRect(QPoint(), size), textScale).size();
}

QFont windowFont(qreal textScale)
{
    QFont font(QStringLiteral("Times New Roman"), 12);
    if (textScale != 1)
        font.setPointSizeF(12 * textScale);
    return font;
}

double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: the sRGB curve undone, channels weighed by the eye.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = colour.toRgb();
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableBackground(const QColor &background, const QColor &text)
{
    // Toward black under light text, toward white under dark, in small steps
    // of the same hue, stopping at the first that reaches the contrast; at
    // the far end it is as much as the text allows.
    const QColor far = contrast(text, Qt::black) > contrast(text, Qt::white) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
    const QColor from = background.toRgb();
    QColor shade = from;
    for (int step = 1; step <= 20 && contrast(shade, text) < textContrast; ++step) {
        const qreal t = step / 20.0;
        shade = QColor::fromRgbF(float(from.redF() + (far.redF() - from.redF()) * t),
                                 float(from.greenF() + (far.greenF() - from.greenF()) * t),
                                 float(from.blueF() + (far.blueF() - from.blueF()) * t));
    }
    return shade;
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

void colourWindow(QWidget *window, const QColor &background)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace look
