// What the controller's report costs as the catalogue grows, through a fake
// view. Run it with -callgrind for instruction counts (scripts/benchmark
// does). What a pupil's clicks cost in the shown window is measured on a
// desktop by clicks_on_desktop.py.
#include "catalogue/catalogue.h"
#include "selection/selectioncontroller.h"
#include "tests/fakeview.h"

#include <QTest>

namespace {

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

} // namespace

class BenchReport : public QObject {
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(BenchReport)
#include "bench_report.moc"
