// Where the keyboard focus is, drawn plainly enough to see: Fusion marks it
// only with faint tints. The continent buttons draw their own ring; the
// report area and the river list get one laid over their frames.
#pragma once

#include "look.h"

#include <QFocusFrame>
#include <QList>
#include <QPointer>

class QPainter;

// A ring in the window's ink, the given width just inside the area; or only
// those of its edges asked for.
void drawFocusRing(QPainter &painter, const QRect &area, int width,
                   Qt::Edges edges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

// The ring round whichever of the watched controls has the focus, hidden
// while none has. It is a QFocusFrame only so that assistive technology
// passes over it, as it passes over Qt's own focus frames; it follows the
// focus itself rather than letting Qt place it.
class FocusRing : public QFocusFrame {
    Q_OBJECT

public:
    FocusRing(QWidget *window, QList<QWidget *> watched);

    void setWidth(int width);
    // Round the focused control again, after the controls moved or grew.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);

    QList<QPointer<QWidget>> m_watched;
    int m_width = look::focusRingWidth;
};
