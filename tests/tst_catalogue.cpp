/*
 * Checks the compiled-in catalogue of continents and rivers against the expected values from
 * oracle.h, and the number parser that turns a river's code text into a continent index. The
 * expected rivers are cut out of the expected report texts, so the catalogue is compared with what
 * the reports list rather than with a second table. The parser's own cases are data-driven, and
 * the river tests rely on it to read codes.
 */
#include "oracle.h"

#include "catalogue/catalogue.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void continentsInButtonOrder();
    void riversAreTheReportsRivers();
    void riversAreInAlphabeticalOrder();
    void everyCodeIsAContinent();
    void leadingNumber_data();
    void leadingNumber();
};

void TestCatalogue::continentsInButtonOrder()
{
    // A failed QCOMPARE returns from the test, so differing sizes never reach the indexing below.
    QCOMPARE(catalogue::continents.size(), expectedContinents.size());
    for (std::size_t code = 0; code < expectedContinents.size(); ++code)
        QCOMPARE(catalogue::continents[code], expectedContinents[code]);
}

// Every river under the continent whose report lists it, blanks and all,
// the Урал once under each of its two: the catalogue holds the reports'
// rivers, no more and no fewer.
void TestCatalogue::riversAreTheReportsRivers()
{
    std::vector<std::pair<std::string, int>> expected;
    for (std::size_t code = 0; code < expectedReports.size(); ++code) {
        const std::string_view report = expectedReports[code];
        // Rivers start on the third line: the inner find ends the first line, the outer one the
        // second. The loop needs "\r\n" after each river, the last included, to advance and stop.
        std::size_t at = report.find("\r\n", report.find("\r\n") + 2) + 2;
        while (at < report.size()) {
            const std::size_t end = report.find("\r\n", at);
            expected.emplace_back(report.substr(at, end - at), int(code));
            at = end + 2;
        }
    }
    // Pairs sort by name, then code. The catalogue's rows are not sorted here, so they must
    // already stand in that order, a repeated name with its lower code first.
    std::sort(expected.begin(), expected.end());

    std::vector<std::pair<std::string, int>> found;
    for (const auto &river : catalogue::rivers)
        found.emplace_back(river.name, int(catalogue::parseLeadingNumber(river.code)));
    QCOMPARE(found.size(), expected.size());
    for (std::size_t row = 0; row < found.size(); ++row) {
        QCOMPARE(found[row].first, expected[row].first);
        QCOMPARE(found[row].second, expected[row].second);
    }
}

// Bulgarian alphabetical order is Unicode order for these letters, and so
// byte order in UTF-8.
void TestCatalogue::riversAreInAlphabeticalOrder()
{
    // Equal neighbours pass, as a river listed under two continents needs.
    QVERIFY(std::is_sorted(catalogue::rivers.begin(), catalogue::rivers.end(),
                           [](const auto &a, const auto &b) { return a.name < b.name; }));
}

void TestCatalogue::everyCodeIsAContinent()
{
    for (const auto &river : catalogue::rivers) {
        const double code = catalogue::parseLeadingNumber(river.code);
        // The length check matters because an empty code parses as 0, which is within range.
        QVERIFY2(river.code.size() == 1 && code >= 0 && code <= 5, river.name.data());
    }
}

void TestCatalogue::leadingNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("digit") << QByteArray("5") << 5.0;
    QTest::newRow("empty") << QByteArray("") << 0.0;
    QTest::newRow("only blanks") << QByteArray("   ") << 0.0;
    QTest::newRow("leading blanks skipped") << QByteArray("  3") << 3.0;
    QTest::newRow("leading tab skipped") << QByteArray("\t4") << 4.0;
    QTest::newRow("longest number then text") << QByteArray("12ab") << 12.0;
    QTest::newRow("trailing blank") << QByteArray("2 ") << 2.0;
    QTest::newRow("fraction") << QByteArray("2.5") << 2.5;
    QTest::newRow("negative") << QByteArray("-1") << -1.0;
    QTest::newRow("no number") << QByteArray("Азия") << 0.0;
    QTest::newRow("exponent not read") << QByteArray("1e5") << 1.0;
    QTest::newRow("words that from_chars knows") << QByteArray("inf") << 0.0;
    QTest::newRow("lone minus") << QByteArray("-") << 0.0;
}

void TestCatalogue::leadingNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    // For doubles QCOMPARE allows a tiny relative difference, but an expected 0.0 matches only
    // zero.
    QCOMPARE(catalogue::parseLeadingNumber(std::string_view(text.constData(), text.size())), value);
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
