// The words a screen reader is given of a choice, composed from the
// catalogue and the choice alone, never from what the window shows: plain
// C++ in UTF-8, so that they can be checked without a window. A choice is a
// continent code and, for a river, its place in the catalogue.
#pragma once

#include <string>
#include <string_view>

namespace words {

// The report area's description follows what it shows: the statement, with
// what to do first, until a choice replaces it with a report.
inline constexpr std::string_view statementDescription =
    "Условието на задачата. Изберете континент, за да видите плавателните му реки, или река, за да видите континента ѝ";
inline constexpr std::string_view reportDescription = "Избраният континент и плавателните му реки";

// A continent's rivers as one sentence, in the catalogue's order and
// without the blank some names end in: "Реки: Дарлинг, Мъри, Мъръмбиджи.".
// Empty for a code that names no continent.
std::string lesson(int code);

// The chosen continent, then its rivers: "Австралия. Реки: …".
std::string continentChoice(int code);

// The chosen river, then the chosen continent and its rivers: "Урал,
// Европа. Реки: …". The Урал's continent is the one chosen with it.
std::string riverChoice(int row, int code);

// What the river list says before its own description as the focus enters
// it, like the report's heading of the continent: "Избрана река: Урал. ".
std::string selectedRiver(int row);

} // namespace words
