#include "continentbutton.h"

#include "focusring.h"

#include <QApplication>
#include <QKeyEvent>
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
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, rect().adjusted(0, m_coveredRows, 0, 0), 1);
    }
    QRadioButton::paintEvent(event);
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

// An arrow chooses the continent it moves to. Qt would only move the focus
// while no continent is chosen, and Left and Right, finding no button beside
// this one, would do nothing: here they step up and down the column too.
void ContinentButton::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (key == Qt::Key_Left)
        key = Qt::Key_Up;
    else if (key == Qt::Key_Right)
        key = Qt::Key_Down;
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    QKeyEvent step(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QRadioButton::keyPressEvent(&step);
    event->setAccepted(step.isAccepted());
    auto *reached = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (reached && reached != this && reached->parentWidget() == parentWidget() && !reached->isChecked())
        reached->click();
}
