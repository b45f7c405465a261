#include "oracle.h"
#include "windowcontrols.h"

#include "app/qttranslations.h"
#include "window/mainwindow.h"

#include <QGroupBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFocusFrame>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

struct Controls : WindowControls {
    explicit Controls(MainWindow &window) { find(window); }

    void clickRiver(int position) const
    {
        QListWidgetItem *item = rivers->item(position);
        rivers->scrollToItem(item);
        QTest::mouseClick(rivers->viewport(), Qt::LeftButton, {},
                          rivers->visualItemRect(item).center());
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // First: any test before it could load a plugin into the process.
    void startLoadsNoImagePlugin();
    void startState();
    void windowFrame();
    void controls_data();
    void controls();
    void tabOrder();
    void continentClickByMouse_data();
    void continentClickByMouse();
    void riverClickByMouse_data();
    void riverClickByMouse();
    void keyboardChoosesRivers();
    void focusIntoListChoosesNothing();
    void pressOnChosenRiverReleasedElsewhere_data();
    void pressOnChosenRiverReleasedElsewhere();
    void alreadySelectedContinentAgain();
    void reportCannotBeEdited();
    void contextMenusSpeakBulgarian();
    void textScaleFollowedLive();
    void textScaleWithinTheScreen_data();
    void textScaleWithinTheScreen();
    void textScaleAskedBeforeTheFrameIsKnown();

private:
    MainWindow *window = nullptr;
};

void TestMainWindow::init()
{
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestMainWindow::cleanup()
{
    delete window;
    window = nullptr;
}

// The window shows only PNG pictures, which Qt decodes itself. A picture
// read without naming its format (by us, or by the style for a frame) makes
// Qt load and ask every image plugin installed first, at a cost the start
// would pay each time.
void TestMainWindow::startLoadsNoImagePlugin()
{
    window->grab(); // every control painted once
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    QVERIFY2(!loaded.contains("/imageformats/"), "an image plugin was loaded");
}

void TestMainWindow::startState()
{
    const Controls c(*window);

    QCOMPARE(window->reportText(), std::string(expectedStatement));
    QCOMPARE(QString::fromStdString(window->reportText()).size(), expectedStatementLength);
    QCOMPARE(c.text->toPlainText(), shown(window->reportText()));
    QCOMPARE(window->focusWidget(), c.text);
    QCOMPARE(c.checkedOption(), -1);
    QCOMPARE(c.rivers->selectedItems().size(), 0);

    QCOMPARE(c.rivers->count(), 80);
    QCOMPARE(c.codes->count(), 80);
    QCOMPARE(c.rivers->item(70)->text(), QStringLiteral("Урал"));
    QCOMPARE(c.rivers->item(71)->text(), QStringLiteral("Урал"));
    QCOMPARE(c.codes->item(70)->text(), QStringLiteral("1"));
    QCOMPARE(c.codes->item(71)->text(), QStringLiteral("3"));
    QCOMPARE(c.rivers->item(15)->text(), QStringLiteral("Елба "));
    QVERIFY(!c.codes->isVisible());
}

void TestMainWindow::windowFrame()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("www.example.org - География - плавателни реки"));
    QCOMPARE(window->size(), QSize(461, 359));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->palette().color(QPalette::Window), QColor(192, 192, 255));
    // What the font database found for the window's font, not what was
    // asked for: Times New Roman itself, or Liberation Serif, which is made
    // to its measure; a fallback sans would reflow every caption.
    const QFontInfo resolved(window->font());
    QCOMPARE(resolved.pointSize(), 12);
    QCOMPARE(resolved.weight(), int(QFont::Normal));
    QVERIFY2(resolved.family() == QStringLiteral("Times New Roman")
                 || resolved.family() == QStringLiteral("Liberation Serif"),
             qPrintable(resolved.family()));
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("takesFocus");

    const QColor lilac(192, 192, 255), label(255, 192, 128), option(128, 255, 128);
    // Pixels at 15 twips each; option buttons are placed inside the frame.
    QTest::newRow("report area") << "Text1_0" << QRect(8, 176, 449, 177) << "" << QColor() << true;
    QTest::newRow("heading") << "Label1_0" << QRect(72, 0, 305, 25)
                               << "География - континенти и реки" << label << false;
    QTest::newRow("continent frame") << "Frame1" << QRect(56, 32, 161, 129) << "Континенти" << lilac << false;
    QTest::newRow("Австралия") << "Option1_0" << QRect(8, 24, 145, 19) << "Австралия" << option << true;
    QTest::newRow("Азия") << "Option1_1" << QRect(8, 40, 145, 19) << "Азия" << option << true;
    QTest::newRow("Африка") << "Option1_2" << QRect(8, 56, 145, 19) << "Африка" << option << true;
    QTest::newRow("Европа") << "Option1_3" << QRect(8, 72, 145, 19) << "Европа" << option << true;
    QTest::newRow("Северна Америка") << "Option1_4" << QRect(8, 88, 145, 19) << "Северна Америка" << option
                                << true;
    QTest::newRow("Южна Америка") << "Option1_5" << QRect(8, 104, 145, 19) << "Южна Америка" << option
                                << true;
    QTest::newRow("river list") << "List1_0" << QRect(232, 64, 153, 99) << "" << QColor() << true;
    QTest::newRow("code list") << "List1_1" << QRect(408, 48, 41, 61) << "" << QColor() << false;
    QTest::newRow("rivers label") << "Label1_1" << QRect(232, 40, 153, 25) << "Реки" << label << false;
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QColor, background);
    QFETCH(bool, takesFocus);

    auto *control = window->findChild<QWidget *>(name);
    QVERIFY(control);

    QCOMPARE(control->geometry(), geometry);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    else if (auto *frame = qobject_cast<QGroupBox *>(control))
        QCOMPARE(frame->title(), caption);
    if (background.isValid()) {
        QCOMPARE(control->palette().color(control->backgroundRole()), background);
        QVERIFY(control->autoFillBackground() || control->parentWidget() == window);
    }
    QCOMPARE(control->focusPolicy() != Qt::NoFocus && control->isVisible(), takesFocus);
    QCOMPARE(control->font(), window->font());
}

void TestMainWindow::tabOrder()
{
    QStringList chain;
    QWidget *widget = window->findChild<QWidget *>(QStringLiteral("Text1_0"));
    do {
        chain << widget->objectName();
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible()
               || widget->objectName().isEmpty());
    } while (widget->objectName() != QStringLiteral("Text1_0"));
    QCOMPARE(chain, tabChain);
}

void TestMainWindow::continentClickByMouse_data()
{
    QTest::addColumn<int>("code");
    for (std::size_t code = 0; code < expectedContinents.size(); ++code)
        QTest::addRow("%s", expectedContinents[code].data()) << int(code);
}

void TestMainWindow::continentClickByMouse()
{
    QFETCH(int, code);

    const Controls c(*window);
    QSignalSpy reports(c.text, SIGNAL(reportSet()));

    QTest::mouseClick(c.options[code], Qt::LeftButton);

    QCOMPARE(window->reportText(), expectedReport(code));
    QCOMPARE(c.text->toPlainText(), shown(expectedReport(code)));
    QCOMPARE(c.checkedOption(), code);
    QCOMPARE(c.selectedRiver(), expectedLastRivers[std::size_t(code)]);
    QCOMPARE(reports.count(), 1);
}

void TestMainWindow::riverClickByMouse_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("continent");
    QTest::newRow("Амазонка") << 0 << 5;
    QTest::newRow("Урал, Asia") << 70 << 1;
    QTest::newRow("Урал, Europe") << 71 << 3;
    QTest::newRow("Елба ") << 15 << 3;
    QTest::newRow("Яндзъ") << 79 << 1;
}

void TestMainWindow::riverClickByMouse()
{
    QFETCH(int, position);
    QFETCH(int, continent);

    const Controls c(*window);
    QSignalSpy reports(c.text, SIGNAL(reportSet()));

    c.clickRiver(position);

    QCOMPARE(c.selectedRiver(), position);
    QCOMPARE(c.checkedOption(), continent);
    QCOMPARE(window->reportText(), expectedReport(continent));
    QCOMPARE(reports.count(), 1);
}

void TestMainWindow::keyboardChoosesRivers()
{
    const Controls c(*window);

    QTest::mouseClick(c.options[0], Qt::LeftButton); // the list now shows 42, Мъръмбиджи
    QSignalSpy reports(c.text, SIGNAL(reportSet()));
    c.rivers->setFocus();
    QTest::keyClick(c.rivers, Qt::Key_Down); // 43, Нигер: Africa
    QCOMPARE(c.selectedRiver(), 43);
    QCOMPARE(c.checkedOption(), 2);
    QCOMPARE(window->reportText(), expectedReport(2));
    QTest::keyClick(c.rivers, Qt::Key_End);
    QCOMPARE(c.selectedRiver(), 79);
    QCOMPARE(c.checkedOption(), 1);
    QCOMPARE(reports.count(), 2);
}

void TestMainWindow::focusIntoListChoosesNothing()
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const Controls c(*window);

    c.rivers->setFocus(Qt::TabFocusReason);
    QVERIFY(c.rivers->hasFocus());
    QCOMPARE(c.rivers->selectedItems().size(), 0);
    QCOMPARE(c.checkedOption(), -1);
    QCOMPARE(window->reportText(), std::string(expectedStatement));
}

void TestMainWindow::pressOnChosenRiverReleasedElsewhere_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("beside the list") << QString() << QPoint(420, 140);
    QTest::newRow("on the list's scroll bar") << "List1_0" << QPoint(145, 50);
    QTest::newRow("on the report area") << "Text1_0" << QPoint(100, 60);
}

// A press on the river already chosen is settled by Qt on the release; off
// every river that would select nothing and leave the list empty.
void TestMainWindow::pressOnChosenRiverReleasedElsewhere()
{
    QFETCH(QString, target);
    QFETCH(QPoint, point);

    const Controls c(*window);
    c.clickRiver(14); // Дунав
    QSignalSpy reports(c.text, SIGNAL(reportSet()));

    QWindow *handle = window->windowHandle();
    const QPoint from = c.rivers->viewport()->mapTo(window, c.rivers->visualItemRect(c.rivers->item(14)).center());
    const QPoint to = target.isEmpty() ? point : window->findChild<QWidget *>(target)->mapTo(window, point);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);

    QCOMPARE(c.selectedRiver(), 14);
    QCOMPARE(c.checkedOption(), 3);
    QCOMPARE(window->reportText(), expectedReport(3));
    QCOMPARE(reports.count(), 0);
}

void TestMainWindow::alreadySelectedContinentAgain()
{
    const Controls c(*window);

    QTest::mouseClick(c.options[3], Qt::LeftButton);
    c.clickRiver(14); // Дунав, also European
    QCOMPARE(c.selectedRiver(), 14);

    // The same report again shows from its top with nothing selected, as
    // every new one does.
    QScrollBar *scroll = c.text->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    c.text->selectAll();
    scroll->setValue(scroll->maximum());

    QSignalSpy reports(c.text, SIGNAL(reportSet()));
    QTest::mouseClick(c.options[3], Qt::LeftButton);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(c.checkedOption(), 3);
    QCOMPARE(c.selectedRiver(), 75);
    QCOMPARE(window->reportText(), expectedReport(3));
    QCOMPARE(c.text->toPlainText(), shown(expectedReport(3)));
    QCOMPARE(scroll->value(), 0);
    QVERIFY(!c.text->textCursor().hasSelection());

    // Only scrolled, by the wheel, with the caret still at the top.
    scroll->setValue(scroll->maximum());
    QTest::mouseClick(c.options[3], Qt::LeftButton);
    QCOMPARE(scroll->value(), 0);
}

void TestMainWindow::reportCannotBeEdited()
{
    const Controls c(*window);
    c.text->setFocus();
    const QString before = c.text->toPlainText();

    QTest::keyClicks(c.text, QStringLiteral("abc"));
    QTest::keyClick(c.text, Qt::Key_Return);
    QTest::keyClick(c.text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(c.text, Qt::Key_Delete);
    QTest::keyClick(c.text, Qt::Key_Backspace);
    QTest::keyClick(c.text, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(c.text, Qt::Key_V, Qt::ControlModifier);
    c.text->paste();
    c.text->cut();

    QCOMPARE(c.text->toPlainText(), before);
    QCOMPARE(window->reportText(), std::string(expectedStatement));
    // Selecting with the keyboard still works.
    QVERIFY(c.text->textCursor().hasSelection());
}

// The menus Qt builds for the report area and the scroll bars, read as the
// pupil would see them: no English word may be left in an item's text (the
// shortcut after the tab, such as Ctrl+C, is the keyboard's, not a word).
void TestMainWindow::contextMenusSpeakBulgarian()
{
    QTranslator qtTexts;
    QVERIFY(loadQtTranslations(qtTexts));
    QCoreApplication::installTranslator(&qtTexts);
    const Controls c(*window);

    QStringList items;
    const auto collect = [&items](const QMenu *menu) {
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                items << action->text().section(u'\t', 0, 0);
    };
    std::unique_ptr<QMenu> textMenu(c.text->createStandardContextMenu());
    collect(textMenu.get());

    // Before Qt 6.10 a scroll bar runs its menu inside its own event
    // handler, so the menu is read there once it is open, then closed; from
    // 6.10 the handler pops the menu up and returns, and it is read then.
    // The timer lives only as long as this step: a menu that never opens
    // leaves no call behind to run on a stack that is gone.
    QStringList menuless;
    for (QScrollBar *bar : {c.text->verticalScrollBar(), c.rivers->verticalScrollBar()}) {
        QObject step;
        bool opened = false;
        const auto readOpenMenu = [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = true;
                collect(menu);
                menu->close();
            }
        };
        QTimer::singleShot(0, &step, readOpenMenu);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 20), bar->mapToGlobal(QPoint(2, 20)));
        QApplication::sendEvent(bar, &event);
        if (!opened)
            readOpenMenu();
        if (!opened)
            menuless << bar->parentWidget()->parentWidget()->objectName();
    }
    QCoreApplication::removeTranslator(&qtTexts);

    QVERIFY2(menuless.isEmpty(), qPrintable("no scroll bar menu opened on " + menuless.join(u',')));

    QVERIFY(items.contains(QStringLiteral("&Копиране")));
    QVERIFY(items.contains(QStringLiteral("Превъртайте тук")));
    QCOMPARE(items.filter(QRegularExpression(QStringLiteral("[A-Za-z]"))), QStringList());
}

// A desktop's text scale changed while a pupil works: the window grows in
// place and the focus, the choice and the report stay as they were, the
// chosen river in sight and the focus ring round the list; back at 1, the
// window is as it was.
void TestMainWindow::textScaleFollowedLive()
{
    Controls c(*window);
    c.rivers->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(c.rivers->hasFocus());
    QTest::keyClick(c.rivers, Qt::Key_End);
    QCOMPARE(c.selectedRiver(), 79);
    const std::string report = window->reportText();
    auto *ring = window->findChild<QFocusFrame *>();
    QVERIFY(ring);

    for (const auto &[scale, size] : {std::pair(1.5, QSize(692, 539)), std::pair(1.0, QSize(461, 359))}) {
        window->setTextScale(scale);
        QCOMPARE(window->size(), size);
        QVERIFY(c.rivers->hasFocus());
        QCOMPARE(c.selectedRiver(), 79);
        QCOMPARE(c.checkedOption(), 1);
        QCOMPARE(window->reportText(), report);
        QVERIFY(c.rivers->viewport()->rect().contains(c.rivers->visualItemRect(c.rivers->item(79))));
        QCOMPARE(ring->geometry(), c.rivers->geometry());
        QCOMPARE(ring->isVisible(), true);
    }
}

void TestMainWindow::textScaleWithinTheScreen_data()
{
    QTest::addColumn<qreal>("asked");
    QTest::addColumn<QSize>("size");
    // The screen is a school projector's 1024 by 768 (CTest gives the
    // offscreen platform one), and the platform frames each window with 2
    // pixels all round: 2.12 is the largest scale whose framed window the
    // screen holds.
    QTest::newRow("held whole") << 2.0 << QSize(922, 718);
    QTest::newRow("too large for the screen") << 3.0 << QSize(977, 761);
    QTest::newRow("beyond GNOME's largest") << 5.0 << QSize(977, 761);
    QTest::newRow("smaller text") << 0.5 << QSize(231, 180);
    QTest::newRow("below GNOME's smallest") << 0.1 << QSize(231, 180);
}

void TestMainWindow::textScaleWithinTheScreen()
{
    QFETCH(qreal, asked);
    QFETCH(QSize, size);
    QCOMPARE(window->screen()->availableGeometry().size(), QSize(1024, 768));
    window->setTextScale(asked);
    QCOMPARE(window->size(), size);
}

// Asked for before the window first shows, as at start, the scale is fitted
// again once the platform's frame is known, and with it.
void TestMainWindow::textScaleAskedBeforeTheFrameIsKnown()
{
    MainWindow fresh;
    fresh.setTextScale(3);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(fresh.size(), QSize(977, 761));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
