// One continent's option button: a coloured strip with a circle and the
// continent's name. The six share a frame and a button group, which keeps at
// most one chosen.
// Each is a stop of its own for Tab, which chooses nothing; the arrows and
// Space choose.
#pragma once

#include "look.h"

#include <QRadioButton>

class ContinentButton : public QRadioButton {
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

    // Rows at the top of the strip that the strip above covers.
    void setCoveredRows(int rows) { m_coveredRows = rows; }
    void setFocusRingWidth(int width) { m_ringWidth = width; update(); }

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_coveredRows = 0;
    int m_ringWidth = look::focusRingWidth;
};
