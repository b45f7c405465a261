// What a screen reader is told of each choice. The test records what Qt
// sends assistive technology, as Qt's own accessibility tests do, and reads
// it as Orca does: a control's name and description as the focus lands on
// it, each announcement, and from Qt 6.8 a change of the focused control's
// description, and a river's text in place of its name and description.
#include "oracle.h"
#include "windowcontrols.h"

#include "accessibility/accessibility.h"
#include "accessibility/announcer.h"
#include "window/mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

constexpr bool descriptionChangesAreRead = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);
// From Qt 6.8 a river gives what its choice led to in its text, which
// Orca 48 and later speak in place of its name, and not in its description.
constexpr bool riversLeadInText = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

const QString asia = q(expectedContinents[1]) + ". " + q(expectedLessons[1]);
const QString europe = q(expectedContinents[3]) + ". " + q(expectedLessons[3]);
const QString southAmerica = q(expectedContinents[5]) + ". " + q(expectedLessons[5]);
const QString riversDescription = q(expectedRiverListDescription);

QString description(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// What a screen reader hears, in order, from Qt's events: "Name:
// description" as the focus lands, "said: …" for an announcement,
// "described: …" for a description changed under the focus.
// A screen reader follows the focus by Qt's focus events alone, and reads a
// changed description only of what it last heard the focus land on.
QStringList heard;
QAccessible::Id locus = 0;
// Whose description a screen reader was told had changed: a continent by
// its name, a river by its row.
QStringList told;
// The order Qt told the focus, the continents' checks and the report's text
// in: "focus Name", "checked Name", "unchecked Name", "report".
QStringList order;
// Where Qt told the report area's caret moved to.
QList<int> reportCarets;

void note(QAccessibleEvent *event, QAccessibleInterface *iface)
{
    QString what;
    switch (event->type()) {
    case QAccessible::Focus:
        what = "focus " + iface->text(QAccessible::Name).trimmed();
        break;
    case QAccessible::StateChanged:
        if (static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
            what = (iface->state().checked ? "checked " : "unchecked ") + iface->text(QAccessible::Name);
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
        if (iface->role() != QAccessible::ListItem)
            what = QStringLiteral("report");
        break;
    default:
        break;
    }
    if (!what.isEmpty() && (order.isEmpty() || order.constLast() != what))
        order << what;
}

void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    note(event, iface);
    if (event->type() == QAccessible::TextCaretMoved && iface->role() != QAccessible::ListItem)
        reportCarets << static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
    switch (event->type()) {
    case QAccessible::Focus:
        locus = QAccessible::uniqueId(iface);
        // A screen reader keeps names and descriptions as it was told them,
        // but asks for a text, once it gets to the event: after the program
        // has handled the one that moved the focus.
        if (riversLeadInText && iface->role() == QAccessible::ListItem) {
            QMetaObject::invokeMethod(
                qApp,
                [id = locus] {
                    QAccessibleInterface *row = QAccessible::accessibleInterface(id);
                    QAccessibleTextInterface *text = row ? row->textInterface() : nullptr;
                    heard << (text ? text->text(0, text->characterCount()) : QStringLiteral("no text"));
                },
                Qt::QueuedConnection);
            break;
        }
        heard << iface->text(QAccessible::Name).trimmed() + ": " + iface->text(QAccessible::Description);
        break;
    case QAccessible::DescriptionChanged:
        if (iface->role() == QAccessible::RadioButton)
            told << iface->text(QAccessible::Name);
        else if (iface->role() == QAccessible::ListItem)
            told << QStringLiteral("river %1").arg(iface->tableCellInterface()->rowIndex());
        if (descriptionChangesAreRead && QAccessible::uniqueId(iface) == locus
            && !iface->text(QAccessible::Description).isEmpty())
            heard << "described: " + iface->text(QAccessible::Description);
        break;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    case QAccessible::Announcement:
        heard << "said: " + static_cast<QAccessibleAnnouncementEvent *>(event)->message();
        break;
#endif
    case QAccessible::ObjectShow:
        // Orca reads a notification as it shows: its name, then the labels
        // inside it.
        if (iface->role() == QAccessible::Notification) {
            QStringList said{iface->text(QAccessible::Name)};
            for (int index = 0; index < iface->childCount(); ++index)
                if (iface->child(index)->role() == QAccessible::StaticText)
                    said << iface->child(index)->text(QAccessible::Name);
            said.removeAll(QString());
            heard << "said: " + said.join(u' ');
        }
        break;
    default:
        break;
    }
}

// A choice that leaves the focus on a control whose description it changed
// is heard through that change where Qt reports it, and announced in full
// before that.
QStringList heardInPlace(const QString &led, const QString &full)
{
    return {descriptionChangesAreRead ? "described: " + led : "said: " + full};
}

// The focus landing on a river, and what choosing it led to.
QString landedOnRiver(const QString &name, const QString &led)
{
    return name + (riversLeadInText ? ", " : ": ") + led;
}

// A click on a river not yet current: the focus lands on it, and the
// choice is heard with it where the river's text says it, announced in
// full after it otherwise.
QStringList clickedRiver(const QString &name, const QString &led)
{
    if (riversLeadInText)
        return {landedOnRiver(name, led)};
    return {name + ": ", "said: " + name + ", " + led};
}

// What choosing a river led to, where its text gives it after its name;
// a text that is neither the name nor begins with it, whole.
QString ledInText(QAccessibleInterface *river)
{
    QAccessibleTextInterface *text = river->textInterface();
    if (!riversLeadInText || !text)
        return {};
    const QString name = river->text(QAccessible::Name);
    const QString shown = text->text(0, text->characterCount());
    const QString lead = name.trimmed() + ", ";
    if (shown == name)
        return {};
    return shown.startsWith(lead) ? shown.mid(lead.size()) : shown;
}

// Which rivers' descriptions a screen reader is told changed: none where
// rivers say what they led to in their text.
QStringList riversTold(QStringList told)
{
    if (riversLeadInText)
        told.removeIf([](const QString &whose) { return whose.startsWith(QStringLiteral("river ")); });
    return told;
}

} // namespace

class TestAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void choiceIsHeardOnce_data();
    void choiceIsHeardOnce();
    void laterChoiceReplacesPending();
    void descriptionsStayTrue();
    void changeToldOnlyWhereRead_data();
    void changeToldOnlyWhereRead();
    void focusToldBeforeWhatTheKeyChanged_data();
    void focusToldBeforeWhatTheKeyChanged();
    void nothingChosenNothingSaid();
    void reportCaretToldOnlyWithFocus();
    void keysWithQtsBridgeAlone();
    void notificationIsInvisibleToThePupil();
    void listEnteredNamesItsRiver();

private:
    QString run(const QString &steps);
    void clickRiver(int row);
    QString enterListByTab();
    QString described() const;

    MainWindow *window = nullptr;
    WindowControls controls;
};

// Qt sends its events only while a screen reader listens; here the test is
// the one that listens.
void TestAnnouncer::initTestCase()
{
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(hear);
    accessibility::install();
}

// As the test found it: nobody listening.
void TestAnnouncer::cleanupTestCase()
{
    QAccessible::installUpdateHandler(nullptr);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
}

void TestAnnouncer::init()
{
    window = new MainWindow;
    new Announcer(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    controls.find(*window);
    QApplication::processEvents();
    heard.clear();
    reportCarets.clear();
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

// Steps separated by ";": "click N" on continent N, "river N" clicked, "focus
// N" put on continent N, "list" entered by Tab, "key NAME" pressed where the
// focus is, "read N" continent N's description read as a screen reader
// reads it. The window settles after each step. Gives the first step it
// does not know, or nothing.
QString TestAnnouncer::run(const QString &steps)
{
    const QMap<QString, Qt::Key> keys = {{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},
                                         {"Space", Qt::Key_Space}, {"Home", Qt::Key_Home},
                                         {"End", Qt::Key_End}};
    for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(u' ');
        const int index = words.value(1).toInt();
        if (words[0] == "click") {
            QTest::mouseClick(controls.options[index], Qt::LeftButton);
        } else if (words[0] == "river") {
            clickRiver(index);
        } else if (words[0] == "focus") {
            controls.options[index]->setFocus(Qt::TabFocusReason);
        } else if (words[0] == "read") {
            description(controls.options[index]);
        } else if (words[0] == "list") {
            controls.rivers->setFocus(Qt::TabFocusReason);
        } else if (words[0] == "key" && keys.contains(words.value(1))) {
            QTest::keyClick(QApplication::focusWidget(), keys.value(words.value(1)));
        } else {
            return step;
        }
        QApplication::processEvents();
    }
    return {};
}

// Each way of choosing, and all the pupil hears of it: the chosen name once,
// then what the choice led to, with no role word between; nothing else, so
// the focus never moved on its own either.
void TestAnnouncer::choiceIsHeardOnce_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("heard");

    const QString africa = q(expectedLessons[2]);
    QTest::newRow("Down from Австралия") << "focus 0" << "key Down" << QStringList{"Азия: " + q(expectedLessons[1])};
    QTest::newRow("Down from the chosen Азия") << "click 1" << "key Down" << QStringList{"Африка: " + africa};
    QTest::newRow("Up from the top continent") << "focus 0" << "key Up" << QStringList{};
    QTest::newRow("Space on the chosen Европа") << "click 3" << "key Space" << QStringList{"said: " + europe};
    QTest::newRow("Space on Европа not chosen")
        << "focus 3" << "key Space" << heardInPlace(q(expectedLessons[3]), europe);
    QTest::newRow("click on the chosen Азия again") << "click 1" << "click 1" << QStringList{"said: " + asia};
    QTest::newRow("click on Европа") << "" << "click 3"
                                     << QStringList{"Европа: "} + heardInPlace(q(expectedLessons[3]), europe);
    QTest::newRow("click on Урал of Asia")
        << "" << "river 70" << QStringList{"Реки: " + riversDescription} + clickedRiver("Урал", asia);
    QTest::newRow("click on Урал of Europe") << "list" << "river 71" << clickedRiver("Урал", europe);
    QTest::newRow("click on Елба, shown with a blank") << "list" << "river 15" << clickedRiver("Елба", europe);
    // Tab into the list with nothing chosen makes its first river current
    // without choosing it: a click there moves no focus.
    QTest::newRow("click on the current river") << "list" << "river 0" << QStringList{"said: Амазонка, " + southAmerica};
    QTest::newRow("Space on the current river") << "list" << "key Space" << QStringList{"said: Амазонка, " + southAmerica};
    QTest::newRow("Home in the list") << "click 1; list" << "key Home"
                                      << QStringList{landedOnRiver("Амазонка", southAmerica)};
    QTest::newRow("End in the list") << "list" << "key End" << QStringList{landedOnRiver("Яндзъ", asia)};
    QTest::newRow("Space on the chosen river") << "click 1; list" << "key Space" << QStringList{"said: Яндзъ, " + asia};
}

void TestAnnouncer::choiceIsHeardOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QStringList, heard);

    QCOMPARE(run(before), QString());
    ::heard.clear();
    QCOMPARE(run(action), QString());
    QVERIFY2(::heard == heard, qPrintable("heard:\n" + ::heard.join(u'\n')));
}

// A choice made before the window has said the last one replaces it: here
// Space on the chosen river, then Home before the announcement went out.
void TestAnnouncer::laterChoiceReplacesPending()
{
    QCOMPARE(run("click 1; list"), QString());
    heard.clear();
    QTest::keyClick(controls.rivers, Qt::Key_Space);
    QTest::keyClick(controls.rivers, Qt::Key_Home);
    QApplication::processEvents();
    QVERIFY2(heard == QStringList{landedOnRiver("Амазонка", southAmerica)},
             qPrintable("heard:\n" + heard.join(u'\n')));
}

// The controls whose description speaks of a choice, and the report area's.
QString TestAnnouncer::described() const
{
    QStringList found;
    for (int code = 0; code < int(controls.options.size()); ++code)
        if (const QString text = description(controls.options[code]); !text.isEmpty())
            found << controls.options[code]->text() + " = " + text;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(controls.rivers);
    for (int row = 0; row < list->childCount(); ++row) {
        QAccessibleInterface *river = list->child(row);
        if (const QString text = river->text(QAccessible::Description); !text.isEmpty())
            found << QStringLiteral("river %1 = ").arg(row) + text;
        if (const QString text = ledInText(river); !text.isEmpty())
            found << QStringLiteral("river %1 = ").arg(row) + text;
    }
    found << "report = " + description(controls.text);
    return found.join(u'\n');
}

// Every description is true at every moment: only the chosen continent and
// the chosen river speak of the choice, and the report area speaks of the
// statement only while it shows it.
void TestAnnouncer::descriptionsStayTrue()
{
    const QString report = "report = " + q(expectedReportDescription);
    QCOMPARE(described(), "report = " + q(expectedStatementDescription));
    QCOMPARE(run("click 1"), QString());
    QCOMPARE(described(), QStringList({"Азия = " + q(expectedLessons[1]), "river 79 = " + asia, report}).join(u'\n'));
    QCOMPARE(run("river 71"), QString());
    QCOMPARE(described(),
             QStringList({"Европа = " + q(expectedLessons[3]), "river 71 = " + europe, report}).join(u'\n'));
    QCOMPARE(run("river 70"), QString());
    QCOMPARE(described(), QStringList({"Азия = " + q(expectedLessons[1]), "river 70 = " + asia, report}).join(u'\n'));
}

// A screen reader holds a description out of date only if it read it
// before it changed, so only such a change is told, and one of the focused
// control, which it may be about to read: every event told is one more that
// it takes, and asks about, before the focus that follows the choice. A key
// in the list makes a row current, and chooses it, before the screen reader
// hears the focus land there; a click moves the focus, and the reading,
// first.
void TestAnnouncer::changeToldOnlyWhereRead_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("Down among the continents, nothing chosen read") << "focus 0" << "key Down" << QStringList{};
    QTest::newRow("End in the list: the row the keys reach has the focus")
        << "list" << "key End" << riversTold({"river 79"});
    QTest::newRow("told once, then not again until read")
        << "read 1; list" << "key End; key Home" << riversTold({"river 79", "Азия", "river 79", "river 0"});
    QTest::newRow("click on a river, read as it took the focus") << "" << "river 70" << riversTold({"river 70"});
}

void TestAnnouncer::changeToldOnlyWhereRead()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QStringList, told);

    QCOMPARE(run(before), QString());
    ::told.clear();
    QCOMPARE(run(action), QString());
    QCOMPARE(::told, told);
}

// A key in the list moves the focus to a river and, by choosing it, checks
// its continent and rewrites the report. A screen reader that takes events
// in the order they come hears the river first only if the focus is told
// first; what the key changed is all told still, once the key is done.
void TestAnnouncer::focusToldBeforeWhatTheKeyChanged_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("order");

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Put first for Orca 43 alone, which takes events in the order they come.
    QTest::newRow("End, the first choice")
        << "list" << "key End" << QStringList{"focus Яндзъ", "checked Азия", "report"};
    QTest::newRow("Down to a river of another continent")
        << "click 5; list; key Home" << "key Down"
        << QStringList{"focus Амударя", "unchecked Южна Америка", "checked Азия", "report"};
#endif
    QTest::newRow("a click on a continent after it")
        << "list; key End" << "click 3"
        << QStringList{"focus Европа", "unchecked Азия", "checked Европа", "report"};
}

void TestAnnouncer::focusToldBeforeWhatTheKeyChanged()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QStringList, order);

    QCOMPARE(run(before), QString());
    ::order.clear();
    QCOMPARE(run(action), QString());
    QCOMPARE(::order.join(", "), order.join(", "));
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
    QApplication::processEvents();
    QCOMPARE(described(), "report = " + q(expectedStatementDescription));
    QVERIFY2(heard.filter(QStringLiteral("Реки: ")).filter(QStringLiteral("Избран")).isEmpty()
                 && heard.filter(QStringLiteral("said: ")).isEmpty(),
             qPrintable(heard.join(u'\n')));

    // A click on the river already selected chooses nothing either.
    QCOMPARE(run("river 70"), QString());
    heard.clear();
    QCOMPARE(run("river 70"), QString());
    QCOMPARE(heard, QStringList());
}

// A choice puts the report area's caret back at its start; a screen reader
// that still holds the area focused, as one started after the program may,
// would read the area's first line out at that. The move is told only
// while the area has the focus; any other move of its caret is told.
void TestAnnouncer::reportCaretToldOnlyWithFocus()
{
    QCOMPARE(run("focus 1; key Down; river 70; click 4"), QString());
    QVERIFY2(reportCarets.isEmpty(), qPrintable(QString::number(reportCarets.size()) + " caret moves told"));

    controls.text->moveCursor(QTextCursor::Down);
    QApplication::processEvents();
    QCOMPARE(reportCarets, QList<int>{controls.text->textCursor().position()});
}

// In the program nothing listens before the announcer's handlers: what
// they hand on goes to Qt's bridge, and each key leaves them as it found
// them, the choice made.
void TestAnnouncer::keysWithQtsBridgeAlone()
{
    delete window;
    const QAccessible::UpdateHandler test = QAccessible::installUpdateHandler(nullptr);
    init();
    const QAccessible::UpdateHandler announcers = QAccessible::installUpdateHandler(nullptr);
    QVERIFY(announcers);
    QAccessible::installUpdateHandler(announcers);

    const QString ran = run("list; key Home; key Down; key End; key Space");
    const QAccessible::UpdateHandler after = QAccessible::installUpdateHandler(nullptr);
    const int chosen = controls.rivers->currentRow();
    delete window;
    window = nullptr;
    // The test's own listener, under the announcer's handlers, for the
    // tests after this one.
    QAccessible::installUpdateHandler(test);
    QCOMPARE(ran, QString());
    QVERIFY2(after == announcers, "a key left another handler installed");
    QVERIFY(heard.isEmpty());
    QCOMPARE(chosen, 79);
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

    QCOMPARE(run("click 3; key Space"), QString());
    auto *announcer = window->findChild<QWidget *>(QStringLiteral("notification"));
    QVERIFY(announcer);
    QVERIFY(announcer->isVisible());
    QVERIFY(announcer->size().isEmpty());
    QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
    QVERIFY(announcer->testAttribute(Qt::WA_TransparentForMouseEvents));

    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(notification->role(), QAccessible::Notification);
    // Orca 43 puts on braille the labels inside it, and none whose text
    // its name holds.
    QCOMPARE(notification->text(QAccessible::Name), QString());
    QCOMPARE(notification->childCount(), 1);
    QCOMPARE(notification->child(0)->role(), QAccessible::StaticText);
    QCOMPARE(notification->child(0)->text(QAccessible::Name), europe);
    QVERIFY(!notification->child(0)->state().invisible);
    QVERIFY(notification->child(0)->relations().isEmpty());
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

    QCOMPARE(run("click 1"), QString());
    QCOMPARE(enterListByTab(), "Избрана река: Яндзъ. " + riversDescription);

    // Choices inside the list leave the description alone while the focus
    // is there: a screen reader would read a change out beside the choice.
    QCOMPARE(run("key Home"), QString());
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
