// The frame round the continent buttons, with its title. It draws itself:
// the style would draw its border from a picture, and reading that picture
// loads and asks every image plugin installed on the machine first, which
// costs the start more than the whole frame is worth. The line it draws in
// its place looks the same.
#pragma once

#include <QGroupBox>

class ContinentFrame : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
