// Where the click benchmark clicks, in the window's own pixels, from the
// program's look: the middle of each continent's strip, then the middle of
// the river list's top row. Last, a pixel of the ring that shows round the
// report area once the window is active, and the ring's colour.
#include "window/look.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    for (int code = 0; code < 6; ++code) {
        const QPoint centre = look::continentFrame.topLeft() + look::continentButton(code).center();
        std::printf("%d %d\n", centre.x(), centre.y());
    }
    const int row = look::riverRowHeight(look::windowFont());
    std::printf("%d %d\n", look::riverList.center().x(), look::riverList.top() + 2 + row / 2);
    const QPoint ring = look::reportArea.topLeft() + QPoint(1, 1);
    std::printf("%d %d %d %d %d\n", ring.x(), ring.y(), look::ink.red(), look::ink.green(), look::ink.blue());
    return 0;
}
