/*
 * Drives a SelectionController through a FakeView that stands in for the window, and compares the
 * outcome with expected reports and rows from the oracle. A simulated click on the view reaches
 * the controller, which reads the catalogue back through the view, selects the matching item in
 * the other group and writes the report. The tests then look at both sides: the text, row, option
 * and write count kept by the view, and the river and continent kept by the controller. View and
 * controller refer to each other, so a view needs its controller pointer set before the first
 * click.
 */
#include "oracle.h"

#include "fakeview.h"

#include "catalogue/catalogue.h"
#include "selection/selectioncontroller.h"

#include <QTest>

#include <functional>
#include <iterator>
#include <string>

// Lets the enum travel through QTest's data columns and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeView::Echo)

namespace {

// A view and a controller wired to each other, fresh for the test that creates it. The view is
// declared first because the controller is constructed from it; members are destroyed in reverse,
// so the controller also goes first.
struct Fixture {
    explicit Fixture(FakeView::Echo echo = FakeView::Echo::Silent)
    {
        view.controller = &controller;
        view.echo = echo;
    }
    FakeView view;
    SelectionController controller{view};
};

void addEchoRows()
{
    QTest::addColumn<FakeView::Echo>("echo");
    QTest::newRow("toolkit echoes assignments") << FakeView::Echo::Synchronous;
    QTest::newRow("toolkit stays silent") << FakeView::Echo::Silent;
}

// The two overloads let the generic lambda in firstDifference print numbers and texts alike; the
// argument's type picks one.
QString quoted(int value)
{
    return QString::number(value);
}

QString quoted(const std::string &text)
{
    return u'"' + QString::fromStdString(text) + u'"';
}

// The first way a session differs from the silent reference after so many
// actions, one report written per action; empty when none.
QString firstDifference(const Fixture &f, const Fixture &reference, int actions)
{
    const auto differs = [](const char *what, const auto &shown, const auto &wanted) {
        return QStringLiteral("%1 %2, not %3").arg(QLatin1String(what), quoted(shown), quoted(wanted));
    };
    // Held against the number of actions and not against the reference, so a second write caused
    // by an echo is caught even when it leaves the same text.
    if (f.view.reportWrites != actions)
        return differs("reports written", f.view.reportWrites, actions);
    if (f.view.text != reference.view.text)
        return differs("report", f.view.text, reference.view.text);
    if (f.view.listIndex != reference.view.listIndex)
        return differs("list index", f.view.listIndex, reference.view.listIndex);
    // The optionals themselves are compared; -1 stands for "none" only in the message.
    if (f.view.checkedOption != reference.view.checkedOption)
        return differs("checked option", f.view.checkedOption.value_or(-1),
                       reference.view.checkedOption.value_or(-1));
    if (f.controller.selectedRiver() != reference.controller.selectedRiver())
        return differs("controller's river", f.controller.selectedRiver().value_or(-1),
                       reference.controller.selectedRiver().value_or(-1));
    if (f.controller.selectedContinent() != reference.controller.selectedContinent())
        return differs("controller's continent", f.controller.selectedContinent().value_or(-1),
                       reference.controller.selectedContinent().value_or(-1));
    return {};
}

} // namespace

// QTest runs a slot once per row of the slot with the same name and the suffix _data. Each run
// builds its own view and controller, so no selection carries over from one row to the next.
class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void continentClick_data();
    void continentClick();
    void riverClick_data();
    void riverClick();
    void sameContinentAgainRewritesAndReselects();
    void riverOfSelectedContinentRewritesReport();
    void echoModesAgree_data();
    void echoModesAgree();
    void guardDropsOtherHandlersClicks();
    void riverClickWithoutValidRiverChangesNothing_data();
    void riverClickWithoutValidRiverChangesNothing();
    void reportGrowsWithTheCatalogue();
};

// The river counts add up to 80, which agrees with the list rows 0 to 79 used by the river tests.
void TestSelection::continentClick_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("riverLines");
    QTest::addColumn<QString>("firstRiver");
    QTest::addColumn<QString>("selectedName");

    QTest::newRow("Австралия") << 0 << 3 << "Дарлинг" << "Мъръмбиджи";
    QTest::newRow("Азия") << 1 << 22 << "Амударя" << "Яндзъ";
    QTest::newRow("Африка") << 2 << 10 << "Замбези" << "Убанги";
    QTest::newRow("Европа") << 3 << 20 << "Березина" << "Шелда";
    QTest::newRow("Северна Америка") << 4 << 11 << "Атабаска" << "Юкон";
    QTest::newRow("Южна Америка") << 5 << 14 << "Амазонка" << "Уругвай";
}

void TestSelection::continentClick()
{
    QFETCH(int, code);
    QFETCH(int, riverLines);
    QFETCH(QString, firstRiver);
    QFETCH(QString, selectedName);
    const int selectedAfter = expectedLastRivers[std::size_t(code)];

    Fixture f;
    QCOMPARE(f.view.reportWrites, 0);
    f.view.userClicksContinent(code);

    QCOMPARE(f.view.text, expectedReport(code));
    const QStringList lines = QString::fromStdString(f.view.text).split(QStringLiteral("\r\n"));
    // Two lines stand before the rivers, and the final line end makes split() return one empty
    // piece more. Australia with 3 rivers gives 2 + 3 + 1 = 6 pieces, its rivers at indexes 2 to
    // 4.
    QCOMPARE(lines.size(), 2 + riverLines + 1); // the last line is ended too
    QCOMPARE(lines[2], firstRiver);
    QCOMPARE(lines[2 + riverLines - 1], selectedName);
    QCOMPARE(f.view.listIndex, selectedAfter);
    QCOMPARE(f.controller.selectedRiver(), selectedAfter);
    QCOMPARE(f.controller.selectedContinent(), code);
    QCOMPARE(f.view.reportWrites, 1);
}

void TestSelection::riverClick_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("continent");

    QTest::newRow("first river, Амазонка") << 0 << "Амазонка" << 5;
    QTest::newRow("last river, Яндзъ") << 79 << "Яндзъ" << 1;
    // Two rows share one name, so only the position can tell the continents apart.
    QTest::newRow("Урал in Asia") << 70 << "Урал" << 1;
    QTest::newRow("Урал in Europe") << 71 << "Урал" << 3;
    QTest::newRow("Елба keeps its blank") << 15 << "Елба " << 3;
    QTest::newRow("Australian, Дарлинг") << 10 << "Дарлинг" << 0;
    QTest::newRow("African, Замбези") << 20 << "Замбези" << 2;
    QTest::newRow("North American, Маккензи") << 35 << "Маккензи " << 4;
}

void TestSelection::riverClick()
{
    QFETCH(int, position);
    QFETCH(QString, line);
    QFETCH(int, continent);

    Fixture f;
    f.view.userClicksRiver(position);

    QCOMPARE(f.view.checkedOption, continent);
    QCOMPARE(f.controller.selectedContinent(), continent);
    QCOMPARE(f.view.text, expectedReport(continent));
    // The line ends on both sides make this a match of a whole line, so a missing trailing blank,
    // as in "Елба ", or a longer name would fail.
    QVERIFY(f.view.text.find("\r\n" + line.toStdString() + "\r\n") != std::string::npos);
    // The clicked river stays selected in the list.
    QCOMPARE(f.view.listIndex, position);
    QCOMPARE(f.view.reportWrites, 1);
}

void TestSelection::sameContinentAgainRewritesAndReselects()
{
    Fixture f;
    f.view.userClicksContinent(3);
    f.view.userClicksRiver(14); // Дунав, also European
    QCOMPARE(f.view.listIndex, 14);

    f.view.userClicksContinent(3);
    // The second click on Europe must move the selection from row 14 back to Europe's last river,
    // although the continent did not change.
    QCOMPARE(f.view.listIndex, 75);
    QCOMPARE(f.view.text, expectedReport(3));
    QCOMPARE(f.view.reportWrites, 3);
}

void TestSelection::riverOfSelectedContinentRewritesReport()
{
    Fixture f;
    f.view.userClicksRiver(70);
    const std::string first = f.view.text;
    f.view.userClicksRiver(2); // Амур, Asia again
    QCOMPARE(f.view.text, first);
    // The text is the same both times, so only the counter shows that the report was written
    // again.
    QCOMPARE(f.view.reportWrites, 2);
    QCOMPARE(f.view.listIndex, 2);
}

void TestSelection::echoModesAgree_data()
{
    addEchoRows();
}

// Whether or not the toolkit raises clicks for the controller's own
// assignments, a pupil's session ends in the same state, with one report
// written per action.
void TestSelection::echoModesAgree()
{
    QFETCH(FakeView::Echo, echo);

    const std::function<void(FakeView &)> session[] = {
        [](FakeView &v) { v.userClicksContinent(3); }, [](FakeView &v) { v.userClicksRiver(70); },
        [](FakeView &v) { v.userClicksRiver(71); },    [](FakeView &v) { v.userClicksContinent(0); },
        [](FakeView &v) { v.userClicksContinent(0); }, [](FakeView &v) { v.userClicksRiver(0); },
    };
    Fixture f(echo);
    Fixture reference(FakeView::Echo::Silent);
    // Both views get the same action before they are compared, so a failure names the first action
    // after which they part, counted from 1.
    for (int action = 0; action < int(std::size(session)); ++action) {
        session[action](f.view);
        session[action](reference.view);
        const QString difference = firstDifference(f, reference, action + 1);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("after action %1: %2")
                                                      .arg(action + 1)
                                                      .arg(difference)));
    }

    // Shows that the echoes really happened. The session has three clicks of each kind: a
    // continent click selects a river and a river click selects a continent, hence three echoes
    // each. The repeated click on continent 0 counts too.
    if (echo == FakeView::Echo::Synchronous) {
        QCOMPARE(f.view.riverEchoes, 3);
        QCOMPARE(f.view.continentEchoes, 3);
    }
}

// While one handler runs, a click on the other group, whatever its index, is
// dropped unseen; once it returns, clicks count again.
void TestSelection::guardDropsOtherHandlersClicks()
{
    // Raises a click for the other group from inside the controller's own assignment, with an
    // index different from the one just assigned.
    struct InterferingView : FakeView {
        void selectContinent(int code) override
        {
            FakeView::selectContinent(code);
            // For river 70 the controller selects continent 1 and gets a click for continent 2 in
            // return. The remainder keeps the code within 0 to 5, so the click would be valid if
            // it were answered.
            controller->continentClick((code + 1) % 6);
        }
        void selectRiver(int position) override
        {
            FakeView::selectRiver(position);
            // Row 0 is a valid river of continent 5, so an answered click would visibly change the
            // report. The row is put back afterwards, leaving the list as the controller set it.
            listIndex = 0;
            controller->riverClick(0);
            listIndex = position;
        }
    } view;
    SelectionController controller(view);
    view.controller = &controller;

    view.userClicksRiver(70);
    QCOMPARE(controller.selectedContinent(), 1);
    QCOMPARE(view.text, expectedReport(1));

    view.userClicksContinent(4);
    QCOMPARE(controller.selectedContinent(), 4);
    QCOMPARE(view.text, expectedReport(4));
    QCOMPARE(view.reportWrites, 2);

    // A river click after a continent click shows that the guard was released by both handlers.
    view.userClicksRiver(71);
    QCOMPARE(view.text, expectedReport(3));
}

void TestSelection::riverClickWithoutValidRiverChangesNothing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("code");

    // The first three rows pair a bad position with a usable code; the last three pair the valid
    // position 5 with a code that is not a whole number from 0 to 5.
    QTest::newRow("nothing selected") << -1 << "1";
    QTest::newRow("past the end") << 80 << "1";
    QTest::newRow("far negative") << -32768 << "1";
    QTest::newRow("code beyond the continents") << 5 << "9";
    QTest::newRow("negative code") << 5 << "-1";
    QTest::newRow("fractional code") << 5 << "2.5";
}

void TestSelection::riverClickWithoutValidRiverChangesNothing()
{
    QFETCH(int, position);
    QFETCH(QString, code);

    Fixture f;
    f.view.userClicksContinent(2);
    // Changed only after the continent click, so that click still works on the unaltered
    // catalogue.
    f.view.codes[5] = code.toStdString();
    const std::string before = f.view.text;

    f.view.userClicksRiver(position);
    QCOMPARE(f.view.text, before);
    // The one write is that of the continent click; the rejected river click must add none.
    QCOMPARE(f.view.reportWrites, 1);
    QCOMPARE(f.view.checkedOption, 2);
    QCOMPARE(f.controller.selectedContinent(), 2);
    QCOMPARE(f.controller.selectedRiver(), expectedLastRivers[2]);

    // The guard is idle again: the next real click is answered.
    f.view.codes[5] = "1";
    // Row 5 carries a valid code again before this click, because Asia's report is compared in
    // full.
    f.view.userClicksRiver(70);
    QCOMPARE(f.view.text, expectedReport(1));
}

// The controller reads the catalogue through the view, so a longer list is
// reported in full and the last match is selected.
void TestSelection::reportGrowsWithTheCatalogue()
{
    std::vector<std::string> names, codes;
    // Codes repeat 0 to 5, so continent 5 owns rows 5, 11, up to 995: (995 - 5) / 6 + 1 = 166
    // rivers, the last at row 995.
    for (int i = 0; i < 1000; ++i) {
        names.push_back("р" + std::to_string(i));
        codes.push_back(std::to_string(i % 6));
    }
    FakeView view(names, codes);
    SelectionController controller(view);
    view.controller = &controller;

    view.userClicksContinent(5);
    QCOMPARE(view.listIndex, 995);
    const QStringList lines = QString::fromStdString(view.text).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2 + 166 + 1);
    QCOMPARE(lines[2], QStringLiteral("р5"));
}

// No application object is created; the fake view takes the place of widgets.
QTEST_APPLESS_MAIN(TestSelection)
#include "tst_selection.moc"
