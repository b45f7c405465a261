// What the report must say for each continent, written out by hand rather
// than worked out from the catalogue, so that a mistake the controller and a
// test could share (a lost blank, a river under the wrong code, a wrong line
// end) shows as a difference. Some names end in a blank: the list shows them
// so, and so does the report.
//
// Include it before <QTest>: it also teaches QCOMPARE to print std::string,
// which QTest only finds if declared ahead of its own templates.
#pragma once

#include "catalogue/catalogue.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace QTest {
inline char *toString(const std::string &text)
{
    return qstrdup(('"' + text + '"').c_str());
}
} // namespace QTest

// The oracle's texts as Qt's strings, for comparing with what Qt gives.
inline QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The exercise the report area shows until the first choice, line ends and
// blanks as the pupil's task gives them: every line ends in CR LF, the last
// one too, and the trailing and doubled blanks belong to it.
inline constexpr std::string_view expectedStatement =
    "Да се състави проект, представящ междупредметни връзки География и Информатика.\r\n"
    "Тема на проекта: География - континенти и реки.\r\n"
    "В група от радиобутони да се представят, подредени азбучно, континентите - Австралия, Азия, "
    "Африка, Европа, Северна и Южна Америка. \r\n"
    "В списъчно поле да се представят имената на избрани реки като:\r\n"
    "Амазонка, Амударя, Амур, Атабаска, Березина, Брахмапутра, Волга, Ганг, Гарона, Годавари, "
    "Дарлинг, Джелам, Днепър, Дон, Дунав, Елба , Енисей, Ефрат,\r\n"
    "Жапура, Журуа, Замбези, Западна Двина, Игуасу, Инд, Иртиш, Искър, Кагера, Клондайк, Колумбия, "
    "Конго, Лена, Лимпопо, Лоара, Луалаба, Мадейра,\r\n"
    "Маккензи, Мараньон, Марица, Маханади, Мисисипи, Мисури, Мъри, Мъръмбиджи, Нигер, Нил, Об, "
    "Одер, Ока, Ориноко, Отава, Парагвай, Парана, Печора,\r\n"
    "Пийс, Пурус, Рейн, Рио Гранде, Рио Негро, Рона, Руфиджи, Сейнт Лорънс, Сена, Сенегал, "
    "Сунгача, Сутледж, Тапажос, Тахо, Тобол, Токантинс, Убанги, Урал, Урал, Уругвай, \r\n"
    "Усури, Хуанхъ, Шелда, Юкон, Ялудзян, Ямуна, Яндзъ\r\n"
    "Имената и в двете групи са уникални, а броят им е различен.\r\n"
    "При събитие On-Click върху елемент от едната група \r\n"
    "проектът да извежда адекватна релация между  континент и реки в него.\r\n"
    "Прочетете допълнителен материал за известни реки.\r\n";
// Its length in characters, as the task counts them, CR and LF each one:
// a check of the text above as much as of the program.
inline constexpr int expectedStatementLength = 1218;

// By continent code: Австралия, Азия, Африка, Европа, Северна Америка,
// Южна Америка. The Урал stands under both Азия and Европа.
inline constexpr std::array<std::string_view, 6> expectedReports = {
    "Избран континент: Австралия\r\n"
    "Реки: \r\n"
    "Дарлинг\r\n"
    "Мъри\r\n"
    "Мъръмбиджи\r\n",
    "Избран континент: Азия\r\n"
    "Реки: \r\n"
    "Амударя\r\n"
    "Амур\r\n"
    "Брахмапутра\r\n"
    "Ганг\r\n"
    "Годавари\r\n"
    "Джелам\r\n"
    "Енисей\r\n"
    "Ефрат\r\n"
    "Инд\r\n"
    "Иртиш\r\n"
    "Лена\r\n"
    "Маханади\r\n"
    "Об\r\n"
    "Сунгача\r\n"
    "Сутледж\r\n"
    "Тобол\r\n"
    "Урал\r\n"
    "Усури\r\n"
    "Хуанхъ\r\n"
    "Ялудзян\r\n"
    "Ямуна\r\n"
    "Яндзъ\r\n",
    "Избран континент: Африка\r\n"
    "Реки: \r\n"
    "Замбези\r\n"
    "Кагера\r\n"
    "Конго\r\n"
    "Лимпопо\r\n"
    "Луалаба\r\n"
    "Нигер\r\n"
    "Нил\r\n"
    "Руфиджи\r\n"
    "Сенегал\r\n"
    "Убанги\r\n",
    "Избран континент: Европа\r\n"
    "Реки: \r\n"
    "Березина\r\n"
    "Волга\r\n"
    "Гарона\r\n"
    "Днепър\r\n"
    "Дон\r\n"
    "Дунав\r\n"
    "Елба \r\n"
    "Западна Двина\r\n"
    "Искър\r\n"
    "Лоара \r\n"
    "Марица\r\n"
    "Одер\r\n"
    "Ока\r\n"
    "Печора\r\n"
    "Рейн \r\n"
    "Рона \r\n"
    "Сена\r\n"
    "Тахо\r\n"
    "Урал\r\n"
    "Шелда\r\n",
    "Избран континент: Северна Америка\r\n"
    "Реки: \r\n"
    "Атабаска\r\n"
    "Клондайк\r\n"
    "Колумбия\r\n"
    "Маккензи \r\n"
    "Мисисипи\r\n"
    "Мисури\r\n"
    "Отава\r\n"
    "Пийс\r\n"
    "Рио Гранде\r\n"
    "Сейнт Лорънс\r\n"
    "Юкон\r\n",
    "Избран континент: Южна Америка\r\n"
    "Реки: \r\n"
    "Амазонка\r\n"
    "Жапура\r\n"
    "Журуа\r\n"
    "Игуасу\r\n"
    "Мадейра\r\n"
    "Мараньон\r\n"
    "Ориноко\r\n"
    "Парагвай\r\n"
    "Парана\r\n"
    "Пурус\r\n"
    "Рио Негро\r\n"
    "Тапажос\r\n"
    "Токантинс\r\n"
    "Уругвай\r\n",
};

// A code with no report gives a text no window shows, so that the
// comparison fails and names the code, rather than .at() throwing and
// ending the whole test binary.
inline std::string expectedReport(int code)
{
    if (code < 0 || std::size_t(code) >= expectedReports.size())
        return "(no continent has code " + std::to_string(code) + ")";
    return std::string(expectedReports[std::size_t(code)]);
}

// How many rivers the reports list whose names sort before name, byte by
// byte, as the list sorts them: where name's first row stands.
constexpr int rowsBefore(std::string_view name)
{
    int count = 0;
    for (std::string_view report : expectedReports) {
        // The rivers start after the two heading lines.
        std::size_t at = report.find("\r\n", report.find("\r\n") + 2) + 2;
        while (at < report.size()) {
            const std::size_t end = report.find("\r\n", at);
            count += report.substr(at, end - at) < name;
            at = end + 2;
        }
    }
    return count;
}

// Where the list stands once a continent is chosen, by continent code: on
// the continent's last river, the last line of its report.
inline constexpr std::array<int, 6> expectedLastRivers = {42, 79, 69, 75, 76, 72};

// The Урал is listed under two continents; of its two rows, the first is
// the Asian one, the second the European.
inline constexpr int uralOfAsia = 70;
inline constexpr int uralOfEurope = 71;
static_assert(rowsBefore("Урал") == uralOfAsia && rowsBefore("Урала") == uralOfEurope + 1,
              "the Урал's two rows are not where the reports put them");

// The last river of each report stands where the table above puts it.
constexpr bool lastRiversAgreeWithReports()
{
    for (std::size_t code = 0; code < expectedReports.size(); ++code) {
        const std::string_view report = expectedReports[code];
        const std::size_t end = report.size() - 2;
        const std::size_t start = report.rfind("\r\n", end - 1) + 2;
        if (rowsBefore(report.substr(start, end - start)) != expectedLastRivers[code])
            return false;
    }
    return true;
}
static_assert(lastRiversAgreeWithReports(), "a continent's last river is not where its report puts it");

// Every river as the list shows it, in its order: the reports' rivers
// together, sorted byte by byte.
inline std::vector<std::string> expectedRivers()
{
    std::vector<std::string> names;
    for (std::string_view report : expectedReports) {
        std::size_t at = report.find("\r\n", report.find("\r\n") + 2) + 2;
        while (at < report.size()) {
            const std::size_t end = report.find("\r\n", at);
            names.emplace_back(report.substr(at, end - at));
            at = end + 2;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The continent of the river at a list position: the one whose report lists
// its name; -1 for a position or name no report has.
inline int continentOf(int position)
{
    if (position == uralOfAsia)
        return 1;
    if (position == uralOfEurope)
        return 3;
    if (position < 0 || std::size_t(position) >= catalogue::rivers.size())
        return -1;
    const std::string line = "\r\n" + std::string(catalogue::rivers[std::size_t(position)].name) + "\r\n";
    for (std::size_t code = 0; code < expectedReports.size(); ++code)
        if (expectedReports[code].find(line) != std::string_view::npos)
            return int(code);
    return -1;
}

// The continents' names, by code, as the buttons and a screen reader give them.
inline constexpr std::array<std::string_view, 6> expectedContinents = {
    "Австралия", "Азия", "Африка", "Европа", "Северна Америка", "Южна Америка",
};

// What a screen reader hears of a continent's rivers, by continent code: the
// report's heading and rivers said as one sentence, without the names'
// trailing blanks.
inline constexpr std::array<std::string_view, 6> expectedLessons = {
    "Реки: Дарлинг, Мъри, Мъръмбиджи.",
    "Реки: Амударя, Амур, Брахмапутра, Ганг, Годавари, Джелам, Енисей, Ефрат, Инд, Иртиш, Лена, "
    "Маханади, Об, Сунгача, Сутледж, Тобол, Урал, Усури, Хуанхъ, Ялудзян, Ямуна, Яндзъ.",
    "Реки: Замбези, Кагера, Конго, Лимпопо, Луалаба, Нигер, Нил, Руфиджи, Сенегал, Убанги.",
    "Реки: Березина, Волга, Гарона, Днепър, Дон, Дунав, Елба, Западна Двина, Искър, Лоара, Марица, "
    "Одер, Ока, Печора, Рейн, Рона, Сена, Тахо, Урал, Шелда.",
    "Реки: Атабаска, Клондайк, Колумбия, Маккензи, Мисисипи, Мисури, Отава, Пийс, Рио Гранде, "
    "Сейнт Лорънс, Юкон.",
    "Реки: Амазонка, Жапура, Журуа, Игуасу, Мадейра, Мараньон, Ориноко, Парагвай, Парана, Пурус, "
    "Рио Негро, Тапажос, Токантинс, Уругвай.",
};

// The descriptions a screen reader reads of the river list and of the report
// area, the statement's and a report's.
inline constexpr std::string_view expectedRiverListDescription =
    "Изберете река, за да видите континента ѝ и всички негови реки";
inline constexpr std::string_view expectedStatementDescription =
    "Условието на задачата. Изберете континент, за да видите плавателните му реки, или река, за да "
    "видите континента ѝ";
inline constexpr std::string_view expectedReportDescription = "Избраният континент и плавателните му реки";
