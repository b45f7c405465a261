#include "placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const QString followerName = QStringLiteral("screenScaleFollower");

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

// Qt 6.4 and 6.8 alike follow a new Xft/DPI in XSETTINGS, which GNOME's
// settings daemon sets from the text scaling factor, by drawing at the new
// scale, but keep the window's size in pixels: from the next paint on, the
// window draws past its right and bottom edges, where it is cut off. Asked again for the
// size it has, in its own units, the window takes its size in pixels at the
// new scale, and its size hints with it. Its size in its own units is the
// same, so Qt would draw again only what changes, over what the window
// showed at the old scale: once the window shows at its new size, it is
// drawn whole. Register of workarounds (docs/workarounds.md): "X11: the
// window's size after a live change of the screen's scale".
class ScreenScaleFollower : public QObject {
public:
    ScreenScaleFollower(QWidget *widget, QWindow *window)
        : QObject(window), m_widget(widget), m_window(window), m_ratio(window->devicePixelRatio())
    {
        connect(window, &QWindow::screenChanged, this, &ScreenScaleFollower::watch);
        watch(window->screen());
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        // From Qt 6.6 the screen keeps its 96 dots per inch and only the
        // window is told that its ratio changed, while Qt is still busy with
        // the change.
        if (event->type() == QEvent::DevicePixelRatioChange)
            QMetaObject::invokeMethod(this, &ScreenScaleFollower::follow, Qt::QueuedConnection);
#endif
        if (m_redraw && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_redraw = false;
            m_widget->update();
            for (QWidget *child : m_widget->findChildren<QWidget *>())
                child->update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QScreen *screen)
    {
        disconnect(m_screen);
        // Qt 6.4 tells of the new ratio only through the screen.
        if (screen)
            m_screen = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                               &ScreenScaleFollower::follow);
    }

    void follow()
    {
        if (m_window->devicePixelRatio() == m_ratio)
            return;
        m_ratio = m_window->devicePixelRatio();
        m_redraw = true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        // Qt 6.8 takes the same size in the window's units for no change:
        // a row more and back again, both asked before the window manager
        // answers, which ends at the size wanted.
        const QSize size = m_window->size();
        m_window->resize(size + QSize(0, 1));
        m_window->resize(size);
#else
        m_window->resize(m_window->size());
#endif
    }

    QWidget *m_widget;
    QWindow *m_window;
    qreal m_ratio;
    bool m_redraw = false;
    QMetaObject::Connection m_screen;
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

void followScreenScale(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !handle
        || handle->findChild<QObject *>(followerName, Qt::FindDirectChildrenOnly))
        return;
    (new ScreenScaleFollower(&window, handle))->setObjectName(followerName);
}
