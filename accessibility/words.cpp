/*
 * Builds the sentences from the catalogue's tables, the longer ones out of the shorter:
 * riverChoice() puts a river before continentChoice(), which puts the continent before lesson().
 * Codes and rows are checked before they index a table, and one out of range gives an empty
 * string.
 */
#include "words.h"

#include "catalogue/catalogue.h"
#include "selection/selectioncontroller.h"

#include <string_view>

namespace {

bool isContinent(int code)
{
    return code >= 0 && std::size_t(code) < catalogue::continents.size();
}

bool isRiver(int row)
{
    return row >= 0 && std::size_t(row) < catalogue::rivers.size();
}

// A river's name as it is said: the blank some names end in is the list's,
// not the river's.
std::string_view spoken(std::string_view name)
{
    const auto first = name.find_first_not_of(' ');
    // For a name of blanks alone, substr(npos) would throw std::out_of_range.
    if (first == std::string_view::npos)
        return {};
    // For "Ab " the first letter is at 0 and the last at 1, so 1 + 1 - 0 keeps two.
    return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

} // namespace

std::string words::lesson(int code)
{
    if (!isContinent(code))
        return {};
    std::string text(SelectionController::riversHeading);
    // Empty until a river is added, so no comma precedes the first.
    std::string_view separator;
    for (const auto &river : catalogue::rivers) {
        if (catalogue::parseLeadingNumber(river.code) == code) {
            text.append(separator).append(spoken(river.name));
            separator = ", ";
        }
    }
    return text + '.';
}

std::string words::continentChoice(int code)
{
    if (!isContinent(code))
        return {};
    return std::string(catalogue::continents[std::size_t(code)]) + ". " + lesson(code);
}

std::string words::riverChoice(int row, int code)
{
    if (!isRiver(row) || !isContinent(code))
        return {};
    return std::string(spoken(catalogue::rivers[std::size_t(row)].name)) + ", " + continentChoice(code);
}

std::string words::selectedRiver(int row)
{
    if (!isRiver(row))
        return {};
    return "Избрана река: " + std::string(spoken(catalogue::rivers[std::size_t(row)].name)) + ". ";
}
