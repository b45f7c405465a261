// What a screen reader is told of each choice: one notification, shown after
// Qt has said where the focus is, named by what the choice led to; and the
// river list's description as the focus enters it.
#include "windowcontrols.h"

#include "window/mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

// Each time the notification shows up, the name it shows up with: a screen
// reader is told of it then. (Qt tells assistive technology nothing on the
// offscreen platform, so the widget's own Show events stand for that.)
class Announcements : public QObject {
public:
    QStringList said;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched))
                said << iface->text(QAccessible::Name);
        return false;
    }
};

const QString asia = QStringLiteral(
    "Азия. Реки: Амударя, Амур, Брахмапутра, Ганг, Годавари, Джелам, Енисей, Ефрат, Инд, Иртиш, "
    "Лена, Маханади, Об, Сунгача, Сутледж, Тобол, Урал, Усури, Хуанхъ, Ялудзян, Ямуна, Яндзъ.");
const QString europe = QStringLiteral(
    "Европа. Реки: Березина, Волга, Гарона, Днепър, Дон, Дунав, Елба, Западна Двина, Искър, "
    "Лоара, Марица, Одер, Ока, Печора, Рейн, Рона, Сена, Тахо, Урал, Шелда.");
const QString riversDescription =
    QStringLiteral("Изберете река, за да видите континента ѝ и всички негови реки");

} // namespace

class TestAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choiceIsAnnouncedOnce_data();
    void choiceIsAnnouncedOnce();
    void announcedOnceTheEventIsHandled();
    void laterChoiceReplacesPending();
    void nothingChosenNothingSaid();
    void notificationIsInvisibleToThePupil();
    void listEnteredNamesItsRiver();

private:
    void clickRiver(int row);
    QStringList announcements() const { return listener.said; }

    MainWindow *window = nullptr;
    QWidget *announcer = nullptr;
    WindowControls controls;
    Announcements listener;
};

void TestAnnouncer::init()
{
    window = new MainWindow;
    announcer = window->findChild<QWidget *>(QStringLiteral("announcer"));
    QVERIFY(announcer);
    announcer->installEventFilter(&listener);
    listener.said.clear();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    controls.find(*window);
    QApplication::processEvents();
    // Nothing is said of the statement written at start.
    QCOMPARE(announcements(), QStringList());
}

void TestAnnouncer::cleanup()
{
    delete window;
    window = nullptr;
}

void TestAnnouncer::clickRiver(int row)
{
    controls.rivers->scrollToItem(controls.rivers->item(row));
    QTest::mouseClick(controls.rivers->viewport(), Qt::LeftButton, {},
                      controls.rivers->visualItemRect(controls.rivers->item(row)).center());
}

// Each way of choosing, and what the pupil hears of it: the river first when
// a river was chosen, never a river when a continent was, though choosing a
// continent selects a river too.
void TestAnnouncer::choiceIsAnnouncedOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("said");

    QTest::newRow("click on Европа") << "continent 3" << europe;
    QTest::newRow("click on Урал of Asia") << "river 70" << QStringLiteral("Урал, ") + asia;
    QTest::newRow("click on Урал of Europe") << "river 71" << QStringLiteral("Урал, ") + europe;
    QTest::newRow("click on Елба, shown with a blank") << "river 15"
                                                      << QStringLiteral("Елба, ") + europe;
    QTest::newRow("Space on Европа") << "space 3" << europe;
    QTest::newRow("Down from Австралия") << "down 0" << asia;
    QTest::newRow("End in the list") << "end" << QStringLiteral("Яндзъ, ") + asia;
}

void TestAnnouncer::choiceIsAnnouncedOnce()
{
    QFETCH(QString, action);
    QFETCH(QString, said);
    const QStringList words = action.split(u' ');
    const int index = words.value(1).toInt();

    if (words[0] == "continent") {
        QTest::mouseClick(controls.options[index], Qt::LeftButton);
    } else if (words[0] == "river") {
        clickRiver(index);
    } else if (words[0] == "space" || words[0] == "down") {
        controls.options[index]->setFocus();
        QTest::keyClick(controls.options[index], words[0] == "space" ? Qt::Key_Space : Qt::Key_Down);
    } else {
        controls.rivers->setFocus();
        QTest::keyClick(controls.rivers, Qt::Key_End);
    }
    QWidget *const focused = QApplication::focusWidget();
    QTRY_COMPARE(announcements(), QStringList{said});
    QApplication::processEvents();
    QCOMPARE(announcements(), QStringList{said});
    QCOMPARE(QApplication::focusWidget(), focused);

    // The same choice again is a choice again, and is said again.
    if (words[0] == "continent") {
        QTest::mouseClick(controls.options[index], Qt::LeftButton);
        QTRY_COMPARE(announcements(), QStringList({said, said}));
    }
}

// Orca cuts short what it says whenever the focus moves, and Qt reports a
// newly current river only after the choice is made: the announcement waits
// until the key is handled. Two keys before the event loop runs say only the
// second choice.
void TestAnnouncer::announcedOnceTheEventIsHandled()
{
    controls.rivers->setFocus();
    QTest::keyClick(controls.rivers, Qt::Key_End);
    QCOMPARE(announcements(), QStringList());
    QTest::keyClick(controls.rivers, Qt::Key_Home);
    QCOMPARE(announcements(), QStringList());
    QTRY_COMPARE(announcements(),
                 QStringList{QStringLiteral("Амазонка, Южна Америка. Реки: Амазонка, Жапура, Журуа, "
                                            "Игуасу, Мадейра, Мараньон, Ориноко, Парагвай, Парана, "
                                            "Пурус, Рио Негро, Тапажос, Токантинс, Уругвай.")});
}

// A choice made while an announcement is still to be shown replaces it; one
// made after it was shown shows the notification anew.
void TestAnnouncer::laterChoiceReplacesPending()
{
    QTest::mouseClick(controls.options[1], Qt::LeftButton);
    QTest::mouseClick(controls.options[3], Qt::LeftButton);
    QTRY_COMPARE(announcements(), QStringList{europe});
    QTest::mouseClick(controls.options[1], Qt::LeftButton);
    QTRY_COMPARE(announcements(), QStringList({europe, asia}));
}

void TestAnnouncer::nothingChosenNothingSaid()
{
    // Moving the focus round the window chooses nothing.
    controls.text->setFocus();
    for (int step = 0; step < 8; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A click on the river already selected chooses nothing either.
    clickRiver(70);
    QTRY_COMPARE(announcements().size(), 1);
    clickRiver(70);
    QApplication::processEvents();
    QCOMPARE(announcements().size(), 1);

}

// The notification takes no room, no focus and no click, and a screen reader
// finds it where it finds the window's other shown controls.
void TestAnnouncer::notificationIsInvisibleToThePupil()
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    const int before = root->childCount();

    QTest::mouseClick(controls.options[3], Qt::LeftButton);
    QTRY_VERIFY(announcer->isVisible());
    QVERIFY(announcer->size().isEmpty());
    QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
    QVERIFY(announcer->testAttribute(Qt::WA_TransparentForMouseEvents));

    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QCOMPARE(notification->text(QAccessible::Name), europe);
    QVERIFY(!notification->state().focusable);
    QCOMPARE(root->childCount(), before + 1);
    QCOMPARE(notification->parent(), root);
    QCOMPARE(root->child(root->indexOfChild(notification)), notification);
}

// Qt names only the list as the focus enters it; its description, read
// there, names the selected river too, kept fresh from one entry to the next.
void TestAnnouncer::listEnteredNamesItsRiver()
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(controls.rivers);
    const auto enterByTab = [this] {
        controls.options[3]->setFocus();
        QTest::keyClick(controls.options[3], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), controls.rivers);
    };

    enterByTab(); // nothing chosen yet
    QCOMPARE(list->text(QAccessible::Description), riversDescription);

    QTest::mouseClick(controls.options[1], Qt::LeftButton);
    QTRY_COMPARE(announcements(), QStringList{asia});
    enterByTab();
    QCOMPARE(list->text(QAccessible::Description), "Избрана река: Яндзъ. " + riversDescription);

    // Choices inside the list leave the description alone while the focus
    // is there: a screen reader would read a change out beside the
    // announcement.
    QTest::keyClick(controls.rivers, Qt::Key_Home);
    QTRY_COMPARE(announcements().size(), 2);
    QCOMPARE(list->text(QAccessible::Description), "Избрана река: Яндзъ. " + riversDescription);

    enterByTab();
    QCOMPARE(list->text(QAccessible::Description), "Избрана река: Амазонка. " + riversDescription);

    // A click into the list chooses a river of its own; the one selected
    // before would be read out as the wrong one.
    controls.options[3]->setFocus();
    clickRiver(15);
    QCOMPARE(list->text(QAccessible::Description), riversDescription);
}

QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
