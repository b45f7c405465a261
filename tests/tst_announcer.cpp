// What a screen reader is told of each choice. Qt tells assistive technology
// nothing on the offscreen platform, so a small listener stands in for the
// screen reader and reads what Orca reads: a control's name and description
// as the focus lands on it, each announcement as it is made, and from Qt 6.8,
// where Qt reports the new text, a change of the focused control's
// description.
#include "windowcontrols.h"

#include "window/announcer.h"
#include "window/mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

constexpr bool descriptionChangesAreRead = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

QString description(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// What a screen reader hears, in order: "Name: description" as the focus
// lands, "said: …" for an announcement, "described: …" for a description
// changed under the focus.
class ScreenReader : public QObject {
public:
    QStringList heard;

    void listen(MainWindow *window, const WindowControls &controls)
    {
        this->controls = controls;
        for (QWidget *control : window->findChildren<QWidget *>())
            if (control->focusPolicy() != Qt::NoFocus)
                control->installEventFilter(this);
        connect(window->findChild<Announcer *>(), &Announcer::announced, this,
                [this](const QString &text) { heard << QStringLiteral("said: ") + text; });
        // Qt reports a river as focused when it becomes current in the
        // focused list.
        connect(controls.rivers->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) {
                    if (this->controls.rivers->hasFocus())
                        land(this->controls.rivers->item(current.row()));
                });
    }

    // Lets the window finish what the last input started, then reads a
    // description that changed under the focus, where Qt reports it.
    void settle()
    {
        QApplication::processEvents();
        if (!descriptionChangesAreRead)
            return;
        const QString now = focusedDescription();
        if (now != lastRead && !now.isEmpty())
            heard << QStringLiteral("described: ") + now;
        lastRead = now;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched);
            lastRead = iface->text(QAccessible::Description);
            heard << iface->text(QAccessible::Name) + QStringLiteral(": ") + lastRead;
        }
        return false;
    }

private:
    void land(QListWidgetItem *item)
    {
        lastRead = item->data(Qt::AccessibleDescriptionRole).toString();
        heard << item->text().trimmed() + QStringLiteral(": ") + lastRead;
    }

    QString focusedDescription() const
    {
        QWidget *focused = QApplication::focusWidget();
        if (focused == controls.rivers && controls.rivers->currentItem())
            return controls.rivers->currentItem()->data(Qt::AccessibleDescriptionRole).toString();
        return focused ? description(focused) : QString();
    }

    WindowControls controls;
    QString lastRead;
};

const QString asiaRivers = QStringLiteral(
    "Реки: Амударя, Амур, Брахмапутра, Ганг, Годавари, Джелам, Енисей, Ефрат, Инд, Иртиш, "
    "Лена, Маханади, Об, Сунгача, Сутледж, Тобол, Урал, Усури, Хуанхъ, Ялудзян, Ямуна, Яндзъ.");
const QString europeRivers = QStringLiteral(
    "Реки: Березина, Волга, Гарона, Днепър, Дон, Дунав, Елба, Западна Двина, Искър, "
    "Лоара, Марица, Одер, Ока, Печора, Рейн, Рона, Сена, Тахо, Урал, Шелда.");
const QString africaRivers = QStringLiteral(
    "Реки: Замбези, Кагера, Конго, Лимпопо, Луалаба, Нигер, Нил, Руфиджи, Сенегал, Убанги.");
const QString southAmericaRivers = QStringLiteral(
    "Реки: Амазонка, Жапура, Журуа, Игуасу, Мадейра, Мараньон, Ориноко, Парагвай, Парана, "
    "Пурус, Рио Негро, Тапажос, Токантинс, Уругвай.");
const QString asia = QStringLiteral("Азия. ") + asiaRivers;
const QString europe = QStringLiteral("Европа. ") + europeRivers;
const QString riversDescription =
    QStringLiteral("Изберете река, за да видите континента ѝ и всички негови реки");
const QString statementDescription = QStringLiteral(
    "Условието на задачата. Изберете континент, за да видите плавателните му реки, или река, за да "
    "видите континента ѝ");
const QString reportDescription = QStringLiteral("Избраният континент и плавателните му реки");

// A choice that leaves the focus on a control whose description it changed
// is heard through that change where Qt reports it, and announced in full
// before that.
QStringList heardInPlace(const QString &led, const QString &full)
{
    return {descriptionChangesAreRead ? QStringLiteral("described: ") + led : QStringLiteral("said: ") + full};
}

} // namespace

class TestAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choiceIsHeardOnce_data();
    void choiceIsHeardOnce();
    void laterChoiceReplacesPending();
    void descriptionsStayTrue();
    void nothingChosenNothingSaid();
    void notificationIsInvisibleToThePupil();
    void listEnteredNamesItsRiver();

private:
    void run(const QString &steps);
    void clickRiver(int row);
    QString enterListByTab();
    QString described() const;

    MainWindow *window = nullptr;
    QWidget *announcer = nullptr;
    WindowControls controls;
    ScreenReader *reader = nullptr;
};

void TestAnnouncer::init()
{
    window = new MainWindow;
    announcer = window->findChild<QWidget *>(QStringLiteral("announcer"));
    QVERIFY(announcer);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    controls.find(*window);
    reader = new ScreenReader;
    reader->listen(window, controls);
    reader->settle();
    reader->heard.clear();
}

void TestAnnouncer::cleanup()
{
    delete window;
    window = nullptr;
    delete reader;
    reader = nullptr;
}

void TestAnnouncer::clickRiver(int row)
{
    controls.rivers->scrollToItem(controls.rivers->item(row));
    QTest::mouseClick(controls.rivers->viewport(), Qt::LeftButton, {},
                      controls.rivers->visualItemRect(controls.rivers->item(row)).center());
}

// Steps separated by ";": "click N" on continent N, "river N" clicked, "focus
// N" put on continent N, "list" entered by Tab, "key NAME" pressed where the
// focus is. The window settles after each step.
void TestAnnouncer::run(const QString &steps)
{
    for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(u' ');
        const int index = words.value(1).toInt();
        if (words[0] == "click") {
            QTest::mouseClick(controls.options[index], Qt::LeftButton);
        } else if (words[0] == "river") {
            clickRiver(index);
        } else if (words[0] == "focus") {
            controls.options[index]->setFocus(Qt::TabFocusReason);
        } else if (words[0] == "list") {
            controls.rivers->setFocus(Qt::TabFocusReason);
        } else {
            const QMap<QString, Qt::Key> keys = {{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},
                                                 {"Space", Qt::Key_Space}, {"Home", Qt::Key_Home},
                                                 {"End", Qt::Key_End}};
            QTest::keyClick(QApplication::focusWidget(), keys.value(words.value(1)));
        }
        reader->settle();
    }
}

// Each way of choosing, and all the pupil hears of it: the chosen name once,
// then what the choice led to, with no role word between; nothing else, so
// the focus never moved on its own either.
void TestAnnouncer::choiceIsHeardOnce_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("Down from Австралия") << "focus 0" << "key Down" << QStringList{"Азия: " + asiaRivers};
    QTest::newRow("Down from the chosen Азия") << "click 1" << "key Down"
                                               << QStringList{"Африка: " + africaRivers};
    QTest::newRow("Up from the top continent") << "focus 0" << "key Up" << QStringList{};
    QTest::newRow("Space on the chosen Европа") << "click 3" << "key Space" << QStringList{"said: " + europe};
    QTest::newRow("Space on Европа not chosen")
        << "focus 3" << "key Space" << heardInPlace(europeRivers, europe);
    QTest::newRow("click on the chosen Азия again") << "click 1" << "click 1" << QStringList{"said: " + asia};
    QTest::newRow("click on Европа") << "" << "click 3"
                                     << QStringList{"Европа: "} + heardInPlace(europeRivers, europe);
    QTest::newRow("click on Урал of Asia")
        << "" << "river 70"
        << QStringList{"Реки: " + riversDescription, "Урал: "} + heardInPlace(asia, "Урал, " + asia);
    QTest::newRow("click on Урал of Europe")
        << "list" << "river 71"
        << QStringList{"Урал: "} + heardInPlace(europe, "Урал, " + europe);
    QTest::newRow("click on Елба, shown with a blank")
        << "list" << "river 15"
        << QStringList{"Елба: "} + heardInPlace(europe, "Елба, " + europe);
    QTest::newRow("Home in the list") << "click 1; list" << "key Home"
                                      << QStringList{"Амазонка: Южна Америка. " + southAmericaRivers};
    QTest::newRow("End in the list") << "list" << "key End" << QStringList{"Яндзъ: " + asia};
    QTest::newRow("Space on the chosen river") << "click 1; list" << "key Space"
                                               << QStringList{"said: Яндзъ, " + asia};
}

void TestAnnouncer::choiceIsHeardOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QStringList, heard);

    run(before);
    reader->heard.clear();
    run(action);
    QCOMPARE(reader->heard, heard);
}

// A choice made before the window has said the last one replaces it: here
// Space on the chosen river, then Home before the announcement went out.
void TestAnnouncer::laterChoiceReplacesPending()
{
    run("click 1; list");
    reader->heard.clear();
    QTest::keyClick(controls.rivers, Qt::Key_Space);
    QTest::keyClick(controls.rivers, Qt::Key_Home);
    reader->settle();
    QCOMPARE(reader->heard, QStringList{"Амазонка: Южна Америка. " + southAmericaRivers});
}

// The controls whose description speaks of a choice, and the report area's.
QString TestAnnouncer::described() const
{
    QStringList found;
    for (int code = 0; code < int(controls.options.size()); ++code)
        if (const QString text = description(controls.options[code]); !text.isEmpty())
            found << controls.options[code]->text() + " = " + text;
    for (int row = 0; row < controls.rivers->count(); ++row)
        if (const QString text = controls.rivers->item(row)->data(Qt::AccessibleDescriptionRole).toString();
            !text.isEmpty())
            found << QStringLiteral("river %1 = ").arg(row) + text;
    found << "report = " + description(controls.text);
    return found.join(u'\n');
}

// Every description is true at every moment: only the chosen continent and
// the chosen river speak of the choice, and the report area speaks of the
// statement only while it shows it.
void TestAnnouncer::descriptionsStayTrue()
{
    QCOMPARE(described(), "report = " + statementDescription);
    run("click 1");
    QCOMPARE(described(), QStringList({"Азия = " + asiaRivers, "river 79 = " + asia, "report = " + reportDescription})
                              .join(u'\n'));
    run("river 71");
    QCOMPARE(described(), QStringList({"Европа = " + europeRivers, "river 71 = " + europe,
                                       "report = " + reportDescription})
                              .join(u'\n'));
    run("river 70");
    QCOMPARE(described(), QStringList({"Азия = " + asiaRivers, "river 70 = " + asia, "report = " + reportDescription})
                              .join(u'\n'));
}

void TestAnnouncer::nothingChosenNothingSaid()
{
    // Moving the focus round the window, both ways, chooses nothing: no
    // control speaks of a choice and nothing is said beyond each landing.
    controls.text->setFocus();
    for (int step = 0; step < 8; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int step = 0; step < 8; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    reader->settle();
    QCOMPARE(described(), "report = " + statementDescription);
    QVERIFY2(reader->heard.filter(QStringLiteral("Реки: ")).filter(QStringLiteral("Избран")).isEmpty()
                 && reader->heard.filter(QStringLiteral("said: ")).isEmpty(),
             qPrintable(reader->heard.join(u'\n')));

    // A click on the river already selected chooses nothing either.
    run("river 70");
    reader->heard.clear();
    run("river 70");
    QCOMPARE(reader->heard, QStringList());
}

// Where the notification is how an announcement is made, it takes no room,
// no focus and no click, and a screen reader finds it where it finds the
// window's other shown controls.
void TestAnnouncer::notificationIsInvisibleToThePupil()
{
    if (descriptionChangesAreRead)
        QSKIP("Qt 6.8 makes announcements through its announcement event; the notification never shows");
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    const int before = root->childCount();

    run("click 3; key Space");
    QVERIFY(announcer->isVisible());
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

// Tab from Европа into the list; what the list says of itself as the focus
// lands, or why it could not be entered.
QString TestAnnouncer::enterListByTab()
{
    controls.options[3]->setFocus();
    QTest::keyClick(controls.options[3], Qt::Key_Tab);
    if (QApplication::focusWidget() != controls.rivers)
        return QStringLiteral("Tab from Европа did not reach the list");
    return description(controls.rivers);
}

// Qt names only the list as the focus enters it; its description, read
// there, names the selected river too, kept fresh from one entry to the next.
void TestAnnouncer::listEnteredNamesItsRiver()
{
    QCOMPARE(enterListByTab(), riversDescription); // nothing chosen yet

    run("click 1");
    QCOMPARE(enterListByTab(), "Избрана река: Яндзъ. " + riversDescription);

    // Choices inside the list leave the description alone while the focus
    // is there: a screen reader would read a change out beside the choice.
    run("key Home");
    QCOMPARE(description(controls.rivers), "Избрана река: Яндзъ. " + riversDescription);

    QCOMPARE(enterListByTab(), "Избрана река: Амазонка. " + riversDescription);

    // A click into the list chooses a river of its own; the one selected
    // before would be read out as the wrong one.
    controls.options[3]->setFocus();
    clickRiver(15);
    QCOMPARE(description(controls.rivers), riversDescription);
}

QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
