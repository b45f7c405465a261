// The window's look, defined once: its size, colours, font, frame and the
// place of every control. The window builds itself from these, and the
// benchmark's start-up floors build their stand-in windows from the same
// values, so the two cannot drift apart.
//
// Places are laid out in twips, 1/1440 inch: 15 of them make a pixel at
// 96 dots per inch, and Qt scales those pixels on denser screens.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace look {

inline constexpr int twipsPerPixel = 15;

constexpr QRect twips(int left, int top, int width, int height)
{
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
            height / twipsPerPixel};
}

// The client area, without the frame the desktop draws round it.
inline constexpr QSize clientArea{6915 / twipsPerPixel, 5385 / twipsPerPixel};

// A window of fixed size: a title, the window menu and a close button, and
// no button that would change its size.
inline constexpr Qt::WindowFlags windowFlags = Qt::Window | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
    | Qt::MSWindowsFixedSizeDialogHint;

// Places inside the client area; the continent buttons' places are inside
// their frame.
inline constexpr QRect reportArea = twips(120, 2640, 6735, 2655);
inline constexpr QRect heading = twips(1080, 0, 4575, 375);
inline constexpr QRect continentFrame = twips(840, 480, 2415, 1935);
inline constexpr QRect riverList = twips(3480, 960, 2295, 1485);
inline constexpr QRect codeList = twips(6120, 720, 615, 915);
inline constexpr QRect riversLabel = twips(3480, 600, 2295, 375);
constexpr QRect continentButton(int code)
{
    return twips(120, 360 + 240 * code, 2175, 285);
}

// The program's own colours. Every text and focus ring drawn on them is
// drawn in the one dark ink, whatever colours the desktop's scheme gives
// the rest of it: a dark scheme's light text would be unreadable here.
inline constexpr QColor windowColour{192, 192, 255};
inline constexpr QColor labelColour{255, 192, 128};
inline constexpr QColor continentColour{128, 255, 128};
inline constexpr QColor ink{0, 0, 0};
// The inside of a continent's circle, which a dark scheme would make black
// round a black dot.
inline constexpr QColor circleColour{255, 255, 255};

// Every control takes the window's font.
QFont windowFont();

// River rows are tall enough for the ink of every river name in the font,
// each name's text centred in its row as the style centres it.
int riverRowHeight(const QFont &font);

// Fills the widget with one of the colours above and gives it the ink to
// match: its own texts, its focus ring, and, for a continent, its circle.
void colour(QWidget *widget, const QColor &background);

// Fills the window with its colour and nothing more: the window draws no
// text of its own, and the report area and the river list inside it keep
// the desktop's scheme whole, scroll bars included.
void colourWindow(QWidget *window);

} // namespace look
