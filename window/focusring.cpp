#include "focusring.h"

#include "look.h"

#include <QApplication>
#include <QPainter>

void drawFocusRing(QPainter &painter, const QRect &area, int width, Qt::Edges edges)
{
    if (edges & Qt::TopEdge)
        painter.fillRect(QRect(area.left(), area.top(), area.width(), width), look::ink);
    if (edges & Qt::BottomEdge)
        painter.fillRect(QRect(area.left(), area.bottom() - width + 1, area.width(), width), look::ink);
    if (edges & Qt::LeftEdge)
        painter.fillRect(QRect(area.left(), area.top(), width, area.height()), look::ink);
    if (edges & Qt::RightEdge)
        painter.fillRect(QRect(area.right() - width + 1, area.top(), width, area.height()), look::ink);
}

FocusRing::FocusRing(QWidget *window, QList<QWidget *> watched)
    : QFocusFrame(window)
{
    for (QWidget *control : watched)
        m_watched.append(control);
    hide();
    // The ring is the connection's context, and it reads nothing but itself
    // and the guarded controls: while the window is being torn down, a focus
    // change finds either no ring, and so no connection, or controls already
    // gone.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *focused) { follow(focused); });
}

void FocusRing::setWidth(int width)
{
    m_width = width;
    update();
}

void FocusRing::refresh()
{
    follow(QApplication::focusWidget());
}

void FocusRing::follow(QWidget *focused)
{
    if (!focused || !m_watched.contains(focused)) {
        hide();
        return;
    }
    setGeometry(QRect(focused->mapTo(parentWidget(), QPoint(0, 0)), focused->size()));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFocusRing(painter, rect(), m_width);
}
