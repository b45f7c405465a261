#include "placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr Qt::WindowStates refusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Size hints with equal minimum and maximum stop most window managers from
// maximizing, but xfwm4 and KWin still offer "Fullscreen", and any client
// may ask for either state through _NET_WM_STATE. The window then takes the
// whole screen with its controls fixed in the corner. So the state is put
// back whenever it changes to one of them. The filter belongs to the window
// and goes with it, so nothing reaches a window being destroyed.
class NormalStateKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->windowState() & refusedStates) {
                // Not from inside the change itself: the platform is still
                // telling the window about it.
                QMetaObject::invokeMethod(
                    this, [window] { window->setWindowState(window->windowState() & ~refusedStates); },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void centreOnScreen(QWidget &window)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // The client area is what is centred, not the whole window with its
    // frame: before the window first shows, no one knows how tall the window
    // manager's title bar will be, and moving the window once it is known
    // would make it jump. Given the client's position, Qt asks the window
    // manager to keep the client there and build the frame round it (static
    // gravity), which every X window manager honours.
    QRect client({}, window.size());
    client.moveCenter(window.screen()->availableGeometry().center());
    window.setGeometry(client);
}

void keepNormalState(QWidget &window)
{
    window.installEventFilter(new NormalStateKeeper(&window));
}
