// The frame round the continent buttons, with its title. It draws itself:
// the style would draw its border from a picture, and reading that picture
// loads and asks every image plugin installed on the machine first, which
// costs the start more than the whole frame is worth. The line it draws in
// its place looks the same.
//
// A screen reader counts a button's place among the six from the order in
// which the frame gives them; the frame gives them top to bottom, as they
// stand, whatever order they are stacked in.
#pragma once

#include <QGroupBox>

class ContinentFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit ContinentFrame(const QString &title, QWidget *parent = nullptr);

    // The controls the frame shows, top to bottom as they stand.
    QWidgetList column() const;

    // The border in the ink rather than a shade of the fill, as high
    // contrast asks.
    void setInkBorder(bool ink) { m_inkBorder = ink; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_inkBorder = false;
};
