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
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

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

// A desktop may ask for larger text (GNOME's "Large Text" asks for 1.25).
// The window then grows by the same factor, its font and every place in it,
// as it grows with a denser screen; GNOME lets the factor go from 0.5 to 3.
inline constexpr qreal smallestTextScale = 0.5;
inline constexpr qreal largestTextScale = 3.0;

// A place at a text scale. Its edges are scaled and rounded, not its size,
// so that controls that meet at one scale meet at every other.
QRect scaled(const QRect &place, qreal textScale);
QSize scaled(const QSize &size, qreal textScale);

// Every control takes the window's font.
QFont windowFont(qreal textScale = 1);

// Under a desktop's high contrast the program's own fills give way to plain
// white, on which the ink stands at 21:1, and the focus rings grow thicker.
inline constexpr QColor highContrastFill{255, 255, 255};
inline constexpr int focusRingWidth = 2;
inline constexpr int highContrastFocusRingWidth = 3;

// The least contrast any text of the window has with what it stands on.
inline constexpr double textContrast = 7.0;

// The contrast of two colours as readers of the accessibility guidelines
// measure it, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

// A background as near the given one as lets the text on it reach
// textContrast: darker under light text, lighter under dark text. A
// desktop's selection colours, made for a quick glance, often fall short.
QColor readableBackground(const QColor &background, const QColor &text);

// River rows are tall enough for the ink of every river name in the font,
// each name's text centred in its row as the style centres it.
int riverRowHeight(const QFont &font);

// Fills the widget with one of the colours above and gives it the ink to
// match: its own texts, its focus ring, and, for a continent, its circle.
void colour(QWidget *widget, const QColor &background);

// Fills the window with its colour and nothing more: the window draws no
// text of its own, and the report area and the river list inside it keep
// the desktop's scheme whole, scroll bars included.
void colourWindow(QWidget *window, const QColor &background = windowColour);

} // namespace look
