#include "continentbutton.h"

#include "continentframe.h"
#include "focusring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// The whole strip looks like the button, so a click anywhere on it counts,
// not only on the circle and the caption.
bool ContinentButton::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

// The focus ring runs round the visible part of the strip, under the circle
// and the caption: a letter that reaches the strip's edge stays whole.
// Fusion's own mark, a faint frame round the caption, stays too.
void ContinentButton::paintEvent(QPaintEvent *event)
{
    const QRect ring = rect().adjusted(0, m_coveredRows, 0, 0);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, ring, m_ringWidth, Qt::TopEdge | Qt::BottomEdge);
    }
    QRadioButton::paintEvent(event);
    // The circle reaches the strip's left edge; the ring's sides go over it,
    // so that the ring is as thick all round.
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, ring, m_ringWidth, Qt::LeftEdge | Qt::RightEdge);
    }
}

// Qt paints a pressed button at once, before the press's event is over, and
// a click's release then paints it again with the outcome: on a quick click
// the first paint is never seen. The pressed look now comes with the next
// paint, as any other change does; held down, the button still shows it.
void ContinentButton::mousePressEvent(QMouseEvent *event)
{
    const bool updating = updatesEnabled();
    setUpdatesEnabled(false);
    QRadioButton::mousePressEvent(event);
    // Turning updates back on asks for the paint.
    setUpdatesEnabled(updating);
}

// Qt makes an option group one tab stop by taking the other buttons out of
// the tab chain whenever one of them takes the focus. Here every continent
// keeps its own place in the window's tab order, so that Tab reaches each of
// them without choosing it.
void ContinentButton::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    for (auto *sibling : parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        sibling->setFocusPolicy(Qt::StrongFocus);
}

// An arrow chooses the continent it moves to, and Left and Right step up and
// down the column too. Qt would only move the focus while no continent is
// chosen, and Left and Right, finding no button beside this one, would do
// nothing. The choice comes before the focus moves: a screen reader reads
// the button the focus lands on together with what choosing it led to.
void ContinentButton::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left)
        step = -1;
    else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)
        step = 1;
    if (step == 0) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    auto *frame = qobject_cast<ContinentFrame *>(parentWidget());
    const QWidgetList column = frame ? frame->column() : QWidgetList{};
    const qsizetype reached = column.indexOf(this) + step;
    auto *next = qobject_cast<QAbstractButton *>(column.value(reached));
    if (!next) {
        event->ignore();
        return;
    }
    if (!next->isChecked())
        next->click();
    next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}
