// Where the window stands on the desktop and in which state: a fixed-size
// window, centred on its screen, never maximized or full screen.
#pragma once

class QWidget;

// Centres the client area on the screen's available area before the window
// is first shown. On Wayland the compositor places windows and this does
// nothing.
void centreOnScreen(QWidget &window);

// Keeps the window's size in pixels in step with its screen's scale, on X11,
// where the desktop may change that scale while the program runs. Call once
// the window is shown.
void followScreenScale(QWidget &window);

// Undoes maximize and full screen whoever asks for them: the window
// manager's menu, a keyboard shortcut or another program.
void keepNormalState(QWidget &window);
