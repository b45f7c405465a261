// What a pupil's click costs, from the mouse press to the repainted window,
// and what the controller's report costs as the catalogue grows.
//
// Run it with -callgrind for instruction counts (scripts/benchmark does), on
// the offscreen platform. Every row first sets up a different choice, then
// measures one click that changes what the window shows; Qt Test runs each
// row once to warm up and once measured. Without -callgrind Qt Test repeats
// the measured click, and the repeats choose what is already chosen.
#include "catalogue/catalogue.h"
#include "selection/selectioncontroller.h"
#include "tests/fakeview.h"
#include "tests/windowcontrols.h"
#include "window/mainwindow.h"

#include <QTest>

namespace {

// Counts paints anywhere in the application, so that a click is over only
// when nothing is left to paint.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The rivers of a catalogue copied `times` over, as a larger school atlas
// would list them.
FakeView atlasTimes(int times)
{
    std::vector<std::string> names, codes;
    for (int copy = 0; copy < times; ++copy)
        for (const auto &river : catalogue::rivers) {
            names.emplace_back(river.name);
            codes.emplace_back(river.code);
        }
    return FakeView(std::move(names), std::move(codes));
}

int riverAt(std::string_view name, std::string_view code)
{
    for (std::size_t position = 0; position < catalogue::rivers.size(); ++position)
        if (catalogue::rivers[position].name == name && catalogue::rivers[position].code == code)
            return int(position);
    return -1;
}

} // namespace

class BenchClicks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        controls.find(window);
        qApp->installEventFilter(&counter);
        settle();
    }

    void continentClick_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const int count = int(catalogue::continents.size());
        for (int code = 0; code < count; ++code)
            QTest::addRow("%s", catalogue::continents[std::size_t(code)].data())
                << (code + count / 2) % count << code;
    }

    void continentClick()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        clickContinent(from);
        QBENCHMARK {
            clickContinent(to);
        }
        QCOMPARE(controls.checkedOption(), to);
    }

    // Rivers at both ends of the list, and the two Урал side by side: each
    // is clicked from the other, so that only the continent changes.
    void riverClick_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const int first = 0, last = int(catalogue::riverCount) - 1;
        const int uralAsia = riverAt("Урал", "1"), uralEurope = riverAt("Урал", "3");
        QTest::newRow("Амазонка") << last << first;
        QTest::newRow("Дунав") << riverAt("Нил", "2") << riverAt("Дунав", "3");
        QTest::newRow("Урал (Азия)") << uralEurope << uralAsia;
        QTest::newRow("Урал (Европа)") << uralAsia << uralEurope;
        QTest::newRow("Яндзъ") << first << last;
    }

    void riverClick()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QVERIFY(from >= 0 && to >= 0);
        showRiver(from);
        clickRiver(from);
        showRiver(to);
        QBENCHMARK {
            clickRiver(to);
        }
        QCOMPARE(controls.selectedRiver(), to);
    }

    // The controller alone, through the fake view: the report should cost the
    // same per river at every size.
    void report_data()
    {
        QTest::addColumn<int>("times");
        for (const int times : {1, 10, 100})
            QTest::addRow("%d rivers", times * int(catalogue::riverCount)) << times;
    }

    void report()
    {
        QFETCH(int, times);
        FakeView view = atlasTimes(times);
        SelectionController controller(view);
        view.controller = &controller;
        view.userClicksContinent(0);
        QBENCHMARK {
            view.userClicksContinent(3);
        }
        QVERIFY(view.text.starts_with("Избран континент: Европа"));
    }

private:
    // Lets Qt finish all that a click set off: relayout, paint, flush.
    void settle()
    {
        int before;
        do {
            before = counter.paints;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        } while (counter.paints != before);
    }

    void clickContinent(int code)
    {
        QRadioButton *option = controls.options[std::size_t(code)];
        QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
        settle();
    }

    void showRiver(int position)
    {
        controls.rivers->scrollToItem(controls.rivers->item(position));
        settle();
    }

    void clickRiver(int position)
    {
        const QRect row = controls.rivers->visualItemRect(controls.rivers->item(position));
        QTest::mouseClick(controls.rivers->viewport(), Qt::LeftButton, {}, row.center());
        settle();
    }

    MainWindow window;
    WindowControls controls;
    PaintCounter counter;
};

QTEST_MAIN(BenchClicks)
#include "bench_clicks.moc"
