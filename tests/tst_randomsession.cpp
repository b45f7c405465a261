// A pupil let loose on the real window: thousands of input events chosen at
// random from a seed, each delivered the way the platform delivers a real
// one (through the window, to whatever has the focus or lies under the
// pointer), and after every event a check of what must always hold.
//
// A failure names its seed. Rerun it alone with
//     RIVERS_SEED=<seed> ctest -R tst_randomsession --output-on-failure
// and RIVERS_ACTIONS=<n> for a longer or shorter session. A seed that ever
// found a fault stays in the table below as a row of its own, named for the
// fault while it still replays it.
//
// Events are fed in without running the event loop's timers, only the events
// they post: Qt's timers (auto-scroll, tooltips, the delayed scroll after a
// click) fire after wall-clock delays, and letting them in would make a
// session depend on the machine's speed instead of on its seed alone.

#include "oracle.h"
#include "windowcontrols.h"

#include "window/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>

namespace {

QStringList *warnings = nullptr;
QtMessageHandler testlibHandler = nullptr;

// The report area's context menu asks the window system to raise it and to
// grab the pointer and the keyboard. The offscreen platform the tests run on
// can do neither and says so; a real window system can. Only these exact
// lines are let through.
bool offscreenLimit(const QString &message)
{
    static const QStringList limits = {
        QStringLiteral("This plugin does not support raise()"),
        QStringLiteral("This plugin does not support grabbing the keyboard"),
        QStringLiteral("This plugin does not support grabbing the mouse"),
    };
    return QGuiApplication::platformName() == QStringLiteral("offscreen") && limits.contains(message);
}

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (offscreenLimit(message))
        return;
    if (warnings && type != QtDebugMsg && type != QtInfoMsg)
        warnings->append(message);
    testlibHandler(type, context, message);
}

// Counts the report writes as the controller makes them, through the same
// interface it writes by, and those that change the text.
class CountingWindow : public MainWindow {
public:
    void setReportText(std::string_view text) override
    {
        ++writes;
        if (text != reportText())
            ++changes;
        MainWindow::setReportText(text);
    }
    int writes = 0;
    int changes = 0;
};

class Session {
public:
    Session(CountingWindow &window, quint32 seed)
        : window(window)
        , handle(window.windowHandle())
        , random(seed)
        , text(window.findChild<QPlainTextEdit *>(QStringLiteral("Text1_0")))
        , rivers(window.findChild<QListWidget *>(QStringLiteral("List1_0")))
        , codes(window.findChild<QListWidget *>(QStringLiteral("List1_1")))
        , textChanges(text, &QPlainTextEdit::textChanged)
    {
        for (int code = 0; code < 6; ++code)
            options[code] = window.findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(code));
        focusable = {text, rivers};
        for (QRadioButton *option : options)
            focusable.append(option);
    }

    // Runs one user action of one or more input events; returns what broke,
    // or an empty text.
    QString act();

    int events = 0;
    // The latest events, oldest first, for the account of a failure.
    std::deque<QString> recent;

private:
    using Step = std::function<void()>;

    QString step(const QString &what, const Step &deliver);
    QString violation(int writesBefore);

    // Input, delivered through the window as the platform would.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers);
    QString click(const QString &what, QPoint at, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers, bool twice = false);
    void key(int code, Qt::KeyboardModifiers modifiers, const QString &typed = {});
    void wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers);

    // A click with a random button, modifiers and count on what lies at `at`.
    QString anyClick(const QString &target, QPoint at);
    QString continentClick();
    QString riverClick();
    QString listPoint();
    QString listDrag();
    QString listScroll();
    QString keyPress();
    QString reportArea();
    QString elsewhere();
    QString contextMenu();
    QString hover();

    QPoint in(const QWidget *widget, QPoint local) const { return widget->mapTo(&window, local); }
    QPoint anywhere(const QRect &rect)
    {
        return {rect.left() + int(random.bounded(rect.width())),
                rect.top() + int(random.bounded(rect.height()))};
    }
    Qt::KeyboardModifiers modifiers()
    {
        switch (random.bounded(10)) {
        case 0: case 1: return Qt::ControlModifier;
        case 2: case 3: return Qt::ShiftModifier;
        case 4: return Qt::ControlModifier | Qt::ShiftModifier;
        default: return Qt::NoModifier;
        }
    }
    Qt::MouseButton button()
    {
        switch (random.bounded(12)) {
        case 0: return Qt::RightButton;
        case 1: return Qt::MiddleButton;
        default: return Qt::LeftButton;
        }
    }
    static QString buttonName(Qt::MouseButton button)
    {
        return button == Qt::RightButton    ? QStringLiteral("(right) ")
               : button == Qt::MiddleButton ? QStringLiteral("(middle) ")
                                            : QString();
    }
    static QString describe(Qt::KeyboardModifiers modifiers)
    {
        QString text;
        if (modifiers & Qt::ControlModifier)
            text += QStringLiteral("Ctrl+");
        if (modifiers & Qt::ShiftModifier)
            text += QStringLiteral("Shift+");
        return text;
    }

    CountingWindow &window;
    QWindow *handle;
    QRandomGenerator random;
    QPlainTextEdit *text;
    QListWidget *rivers;
    QListWidget *codes;
    std::array<QRadioButton *, 6> options{};
    QList<QWidget *> focusable;
    QSignalSpy textChanges;
    ulong timestamp = 0;
    Qt::MouseButtons held;
    bool riverChosen = false;
};

QString Session::step(const QString &what, const Step &deliver)
{
    recent.push_back(what);
    if (recent.size() > 12)
        recent.pop_front();
    const int writesBefore = window.writes;
    deliver();
    // What the event posted (repaints, layout, deferred deletes of closed
    // menus) is handled as the event loop would before the next input.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ++events;
    const QString broken = violation(writesBefore);
    return broken;
}

QString Session::violation(int writesBefore)
{
    if (!warnings->isEmpty())
        return QStringLiteral("Qt warned: ") + warnings->join(QStringLiteral(" | "));

    const int writes = window.writes - writesBefore;
    if (writes > 1)
        return QStringLiteral("one action wrote the report %1 times").arg(writes);
    if (textChanges.count() != window.changes)
        return QStringLiteral("the report area changed %1 times for %2 writes of a new text")
            .arg(textChanges.count())
            .arg(window.changes);
    if (text->toPlainText() != shown(window.reportText()))
        return QStringLiteral("the report area shows text that was never written");

    int continent = -1;
    for (int code = 0; code < 6; ++code) {
        if (!options[code]->isChecked())
            continue;
        if (continent >= 0)
            return QStringLiteral("continents %1 and %2 are both selected").arg(continent).arg(code);
        continent = code;
    }
    const QModelIndexList selected = rivers->selectionModel()->selectedRows();
    if (selected.size() > 1)
        return QStringLiteral("%1 rivers are selected").arg(selected.size());
    const int river = selected.isEmpty() ? -1 : selected.first().row();

    if (window.writes == 0) {
        if (window.reportText() != expectedStatement)
            return QStringLiteral("the statement is gone though nothing was chosen");
        if (continent >= 0 || river >= 0)
            return QStringLiteral("continent %1, river %2 chosen without a report")
                .arg(continent)
                .arg(river);
    } else {
        if (continent < 0)
            return QStringLiteral("a report is shown but no continent is selected");
        if (window.reportText() != expectedReport(continent))
            return QStringLiteral("the report is not that of continent %1").arg(continent);
        if (river < 0)
            return QStringLiteral("no river is selected");
        if (continentOf(river) != continent)
            return QStringLiteral("river %1 is selected with continent %2").arg(river).arg(continent);
    }
    if (riverChosen && river < 0)
        return QStringLiteral("the river list lost its selection");
    riverChosen = river >= 0;

    if (codes->isVisible())
        return QStringLiteral("the code list is visible");
    if (!window.isVisible())
        return QStringLiteral("the window is gone");
    if (!QApplication::activePopupWidget() && !focusable.contains(QApplication::focusWidget()))
        return QStringLiteral("the focus is on %1").arg(
            QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
    return {};
}

void Session::mouse(QEvent::Type type, Qt::MouseButton button, QPoint at,
                    Qt::KeyboardModifiers modifiers)
{
    if (type == QEvent::MouseButtonPress)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~button;
    qt_handleMouseEvent(handle, at, handle->mapToGlobal(at), held,
                        type == QEvent::MouseMove ? Qt::NoButton : button, type, modifiers,
                        int(++timestamp));
}

QString Session::click(const QString &what, QPoint at, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers, bool twice)
{
    // Clicks stand further apart than the double-click interval, except the
    // two of a double click; each of those is an action of its own.
    timestamp += 1000;
    const auto once = [&] {
        mouse(QEvent::MouseButtonPress, button, at, modifiers);
        mouse(QEvent::MouseButtonRelease, button, at, modifiers);
    };
    const QString broken = step(what, once);
    if (!broken.isEmpty() || !twice)
        return broken;
    return step(QStringLiteral("and again, a double click"), once);
}

void Session::key(int code, Qt::KeyboardModifiers modifiers, const QString &typed)
{
    QWindow *target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : handle;
    QPointer<QWindow> alive(target);
    qt_handleKeyEvent(target, QEvent::KeyPress, code, modifiers, typed);
    if (alive) // Escape or a chosen entry closes a menu on the press
        qt_handleKeyEvent(target, QEvent::KeyRelease, code, modifiers, typed);
}

void Session::wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at, handle->mapToGlobal(at), {}, {0, 120 * notches}, held, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &event);
}

QString Session::act()
{
    switch (random.bounded(20)) {
    case 0: case 1: case 2: return continentClick();
    case 3: case 4: case 5: return riverClick();
    case 6: return listPoint();
    case 7: return listDrag();
    case 8: return listScroll();
    case 9: case 10: case 11: case 12: case 13: return keyPress();
    case 14: case 15: return reportArea();
    case 16: return elsewhere();
    case 17: return contextMenu();
    case 18: return hover();
    default: {
        const bool back = random.bounded(2);
        return step(back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), [&] {
            key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        });
    }
    }
}

QString Session::anyClick(const QString &target, QPoint at)
{
    const Qt::MouseButton which = button();
    const Qt::KeyboardModifiers with = modifiers();
    const bool twice = random.bounded(8) == 0;
    return click(QStringLiteral("%1%2click %3on %4 at %5,%6")
                     .arg(describe(with), twice ? QStringLiteral("double ") : QString())
                     .arg(buttonName(which))
                     .arg(target)
                     .arg(at.x())
                     .arg(at.y()),
                 at, which, with, twice);
}

QString Session::continentClick()
{
    const int code = int(random.bounded(6));
    const QPoint at = in(options[code], anywhere(options[code]->rect()));
    return anyClick(QStringLiteral("continent %1").arg(code), at);
}

QString Session::riverClick()
{
    const QRect viewport = rivers->viewport()->rect();
    QList<int> visible;
    for (int row = 0; row < rivers->count(); ++row)
        if (rivers->visualItemRect(rivers->item(row)).intersects(viewport))
            visible.append(row);
    const int row = visible.at(int(random.bounded(qsizetype(visible.size()))));
    const QRect area = rivers->visualItemRect(rivers->item(row)).intersected(viewport);
    const QPoint at = in(rivers->viewport(), anywhere(area));
    return anyClick(QStringLiteral("river %1").arg(row), at);
}

QString Session::listPoint()
{
    // Anywhere in the list's box, frame and scroll bar included.
    const QPoint at = in(rivers, anywhere(rivers->rect()));
    const Qt::KeyboardModifiers with = modifiers();
    return click(QStringLiteral("%1click in the list at %2,%3").arg(describe(with)).arg(at.x()).arg(at.y()),
                 at, Qt::LeftButton, with);
}

QString Session::listDrag()
{
    const QRect viewport = rivers->viewport()->rect();
    const Qt::KeyboardModifiers with = modifiers();
    QPoint at = in(rivers->viewport(), anywhere(viewport));
    timestamp += 1000;
    QString broken = step(QStringLiteral("%1press in the list at %2,%3").arg(describe(with)).arg(at.x()).arg(at.y()),
                          [&] { mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, with); });
    for (int moves = 1 + int(random.bounded(4)); broken.isEmpty() && moves > 0; --moves) {
        // Now and then the drag leaves the list.
        at = random.bounded(5) ? in(rivers->viewport(), anywhere(viewport)) : anywhere(window.rect());
        broken = step(QStringLiteral("drag to %1,%2").arg(at.x()).arg(at.y()),
                      [&] { mouse(QEvent::MouseMove, Qt::LeftButton, at, with); });
    }
    if (broken.isEmpty())
        broken = step(QStringLiteral("release at %1,%2").arg(at.x()).arg(at.y()),
                      [&] { mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, with); });
    return broken;
}

QString Session::listScroll()
{
    if (random.bounded(2)) {
        const QPoint at = in(rivers->viewport(), anywhere(rivers->viewport()->rect()));
        const int notches = int(random.bounded(7)) - 3;
        const Qt::KeyboardModifiers with = modifiers();
        return step(QStringLiteral("%1wheel %2 over the list").arg(describe(with)).arg(notches),
                    [&] { wheel(at, notches, with); });
    }
    const bool report = random.bounded(3) == 0;
    QScrollBar *bar = report ? text->verticalScrollBar() : rivers->verticalScrollBar();
    const QPoint at = in(bar, anywhere(bar->rect()));
    const Qt::KeyboardModifiers with = random.bounded(3) ? Qt::NoModifier : Qt::ShiftModifier;
    return click(QStringLiteral("%1click on the %2's scroll bar at %3,%4")
                     .arg(describe(with), report ? QStringLiteral("report") : QStringLiteral("list"))
                     .arg(at.x()).arg(at.y()),
                 at, Qt::LeftButton, with);
}

QString Session::keyPress()
{
    static const int navigation[] = {Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right,
                                     Qt::Key_Home, Qt::Key_End,    Qt::Key_PageUp,   Qt::Key_PageDown,
                                     Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape,  Qt::Key_F2,
                                     Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Insert};
    static const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъьюяАДМУЯaszAZ09 .,");
    static const int shortcuts[] = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y};

    switch (random.bounded(4)) {
    case 0: case 1: {
        const int code = navigation[random.bounded(int(std::size(navigation)))];
        const Qt::KeyboardModifiers with = modifiers();
        const QString typed = code == Qt::Key_Space    ? QStringLiteral(" ")
                              : code == Qt::Key_Return ? QStringLiteral("\r")
                                                       : QString();
        return step(describe(with) + QKeySequence(code).toString(), [&] { key(code, with, typed); });
    }
    case 2: {
        const QChar letter = letters.at(random.bounded(int(letters.size())));
        return step(QStringLiteral("type '%1'").arg(letter),
                    [&] { key(letter.toUpper().unicode(), letter.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, letter); });
    }
    default: {
        const int code = shortcuts[random.bounded(int(std::size(shortcuts)))];
        if (code == Qt::Key_V)
            QGuiApplication::clipboard()->setText(QStringLiteral("Нил\nx"));
        return step(QStringLiteral("Ctrl+") + QKeySequence(code).toString(),
                    [&] { key(code, Qt::ControlModifier, QString(QChar(code).toLower())); });
    }
    }
}

QString Session::reportArea()
{
    const QPoint at = in(text->viewport(), anywhere(text->viewport()->rect()));
    const Qt::KeyboardModifiers with = random.bounded(3) ? Qt::NoModifier : Qt::ShiftModifier;
    QString broken = click(QStringLiteral("%1click in the report at %2,%3").arg(describe(with)).arg(at.x()).arg(at.y()),
                           at, Qt::LeftButton, with, random.bounded(6) == 0);
    if (!broken.isEmpty())
        return broken;

    switch (random.bounded(5)) {
    case 0: {
        static const QString typed = QStringLiteral("Дунав x\t");
        for (const QChar letter : typed) {
            broken = step(QStringLiteral("type '%1' in the report").arg(letter),
                          [&] { key(letter == u'\t' ? int(Qt::Key_Tab) : letter.toUpper().unicode(),
                                    letter.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(letter)); });
            if (!broken.isEmpty())
                break;
        }
        return broken;
    }
    case 1:
        QGuiApplication::clipboard()->setText(QStringLiteral("Рейн\r\nЕлба "));
        return step(QStringLiteral("paste into the report"), [&] {
            if (random.bounded(2))
                key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
            else
                key(Qt::Key_Insert, Qt::ShiftModifier);
        });
    case 2:
        return step(QStringLiteral("Ctrl+A, Delete in the report"), [&] {
            key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
            key(Qt::Key_Delete, {});
        });
    case 3:
        return step(QStringLiteral("Backspace, Ctrl+X, Ctrl+Z in the report"), [&] {
            key(Qt::Key_Backspace, {});
            key(Qt::Key_X, Qt::ControlModifier, QStringLiteral("x"));
            key(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
        });
    default: {
        const int notches = int(random.bounded(9)) - 4;
        const Qt::KeyboardModifiers zoom = random.bounded(4) ? Qt::NoModifier : Qt::ControlModifier;
        return step(QStringLiteral("%1wheel %2 over the report").arg(describe(zoom)).arg(notches),
                    [&] { wheel(at, notches, zoom); });
    }
    }
}

QString Session::elsewhere()
{
    // The labels, the frame around the buttons, the window's own background
    // and the place where the hidden code list stands.
    QWidget *const places[] = {window.findChild<QWidget *>(QStringLiteral("Label1_0")),
                               window.findChild<QWidget *>(QStringLiteral("Label1_1")),
                               window.findChild<QWidget *>(QStringLiteral("Frame1")), &window, codes};
    QWidget *place = places[random.bounded(int(std::size(places)))];
    QPoint at = place == codes ? in(&window, anywhere(codes->geometry()))
                               : in(place, anywhere(place->rect()));
    // Bare background only: the controls have actions of their own, and a
    // scroll bar's right click opens a menu that runs an event loop of its
    // own, which a session that feeds events one by one cannot answer.
    while (place == &window && window.childAt(at))
        at = anywhere(window.rect());
    const Qt::MouseButton which = button();
    const Qt::KeyboardModifiers with = modifiers();
    return click(QStringLiteral("%1click %2on %3 at %4,%5")
                     .arg(describe(with), buttonName(which),
                          place == &window ? QStringLiteral("the window") : place->objectName())
                     .arg(at.x()).arg(at.y()),
                 at, which, with);
}

QString Session::contextMenu()
{
    // The report area's own menu: a right click or the Menu key, then
    // whatever comes next closes or uses it.
    if (random.bounded(2))
        return step(QStringLiteral("Menu key"), [&] { key(Qt::Key_Menu, {}); });
    const QPoint at = in(text->viewport(), anywhere(text->viewport()->rect()));
    return click(QStringLiteral("right click in the report at %1,%2").arg(at.x()).arg(at.y()), at,
                 Qt::RightButton, {});
}

QString Session::hover()
{
    const QPoint at = anywhere(window.rect());
    return step(QStringLiteral("move to %1,%2").arg(at.x()).arg(at.y()),
                [&] { mouse(QEvent::MouseMove, Qt::NoButton, at, {}); });
}

} // namespace

class TestRandomSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void session_data();
    void session();
};

void TestRandomSession::initTestCase()
{
    static QStringList captured;
    warnings = &captured;
    testlibHandler = qInstallMessageHandler(recordWarnings);
}

void TestRandomSession::cleanupTestCase()
{
    qInstallMessageHandler(testlibHandler);
    warnings = nullptr;
}

void TestRandomSession::session_data()
{
    QTest::addColumn<quint32>("seed");
    // Each of these once ended with an empty river list: a press on the
    // chosen river, released off every river.
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u, emptied the list", seed) << seed;
    // Four more. They once lost the keyboard focus after a right click on a
    // scroll bar, whose menu the session could not answer; it no longer
    // clicks there, so they no longer replay that and are seeds like any
    // other.
    for (quint32 seed : {111u, 118u, 138u, 159u})
        QTest::addRow("seed %u", seed) << seed;

    bool given = false;
    const quint32 seed = qEnvironmentVariable("RIVERS_SEED").toUInt(&given);
    if (given)
        QTest::addRow("RIVERS_SEED=%u", seed) << seed;
}

void TestRandomSession::session()
{
    QFETCH(quint32, seed);
    bool given = false;
    int actions = qEnvironmentVariableIntValue("RIVERS_ACTIONS", &given);
    if (!given)
        actions = 2000;

    warnings->clear();
    CountingWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY2(warnings->isEmpty(), qPrintable(warnings->join(u'\n')));

    Session session(window, seed);
    for (int action = 1; action <= actions; ++action) {
        const QString broken = session.act();
        if (!broken.isEmpty()) {
            QString account = QStringLiteral("seed %1, action %2, event %3: %4\n"
                                             "rerun with RIVERS_SEED=%1; the last events, the failing one last:")
                                  .arg(seed).arg(action).arg(session.events).arg(broken);
            for (const QString &event : session.recent)
                account += QStringLiteral("\n    ") + event;
            QFAIL(qPrintable(account));
        }
    }
    qInfo("seed %u: %d actions, %d input events, %d report writes", seed, actions, session.events,
          window.writes);
}

QTEST_MAIN(TestRandomSession)
#include "tst_randomsession.moc"
