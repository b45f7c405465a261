#include "look.h"

#include <QPalette>
#include <QWidget>

namespace look {

QFont windowFont()
{
    return QFont(QStringLiteral("Times New Roman"), 12);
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
