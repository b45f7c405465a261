// The words a screen reader is given of each choice, checked without a
// window against the texts written out by hand.
#include "oracle.h"

#include "accessibility/words.h"

#include <QTest>

using namespace std::literals;

class TestWords : public QObject {
    Q_OBJECT

private slots:
    void continents_data();
    void continents();
    void rivers_data();
    void rivers();
    void nothingForNoChoice_data();
    void nothingForNoChoice();
};

void TestWords::continents_data()
{
    QTest::addColumn<int>("code");
    for (std::size_t code = 0; code < expectedContinents.size(); ++code)
        QTest::addRow("%s", expectedContinents[code].data()) << int(code);
}

// Each continent's rivers as one sentence, and the continent's name before
// them when it is chosen.
void TestWords::continents()
{
    QFETCH(int, code);
    const std::string lesson(expectedLessons[std::size_t(code)]);
    QCOMPARE(words::lesson(code), lesson);
    QCOMPARE(words::continentChoice(code), std::string(expectedContinents[std::size_t(code)]) + ". " + lesson);
}

void TestWords::rivers_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("code");
    QTest::addColumn<std::string>("name");

    QTest::newRow("first river") << 0 << 5 << "Амазонка"s;
    QTest::newRow("Урал of Asia") << uralOfAsia << 1 << "Урал"s;
    QTest::newRow("Урал of Europe") << uralOfEurope << 3 << "Урал"s;
    QTest::newRow("Елба, listed with a blank") << 15 << 3 << "Елба"s;
    QTest::newRow("last river") << 79 << 1 << "Яндзъ"s;
}

// A river is said by its name without the list's blank, then its
// continent, as chosen with it, and that continent's rivers.
void TestWords::rivers()
{
    QFETCH(int, row);
    QFETCH(int, code);
    QFETCH(std::string, name);
    const std::string continent =
        std::string(expectedContinents[std::size_t(code)]) + ". " + std::string(expectedLessons[std::size_t(code)]);
    QCOMPARE(words::riverChoice(row, code), name + ", " + continent);
    QCOMPARE(words::selectedRiver(row), "Избрана река: " + name + ". ");
}

void TestWords::nothingForNoChoice_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    QTest::newRow("nothing chosen") << -1 << -1;
    QTest::newRow("past the last continent and river") << 6 << 80;
}

// Before a choice, or for one no catalogue holds, there is nothing to say.
void TestWords::nothingForNoChoice()
{
    QFETCH(int, code);
    QFETCH(int, row);
    QCOMPARE(words::lesson(code), std::string());
    QCOMPARE(words::continentChoice(code), std::string());
    QCOMPARE(words::riverChoice(row, 1), std::string());
    QCOMPARE(words::riverChoice(0, code), std::string());
    QCOMPARE(words::selectedRiver(row), std::string());
}

QTEST_APPLESS_MAIN(TestWords)
#include "tst_words.moc"
