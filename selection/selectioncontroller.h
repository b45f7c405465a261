// The selection controller: the program's logic, driven by two clicks.
//
// A click on a river selects that river's continent; a click on a continent
// moves the river list to that continent's last river. Either way the report
// area then lists the continent and all of its rivers. The controller keeps
// no copy of the catalogue: it reads the rivers, their codes and the
// continent captions back through the SelectionView, by position.
//
// Selecting something in code may make the window raise that control's click
// again, nested inside the assignment. The controller remembers which
// handler is running so that such an echo is dropped, and every user action
// writes the report exactly once.
#pragma once

#include "selectionview.h"

#include <optional>
#include <string_view>

class SelectionController {
public:
    explicit SelectionController(SelectionView &view);

    // A click on a continent's button, with the continent's code.
    void continentClick(int code);
    // A click on a river in list number fromList, 0 being the visible one.
    // Which list does not matter, as a pupil can click only the visible
    // one: the river is read from that list's selection, never from here.
    void riverClick(int fromList);

    std::optional<int> selectedRiver() const { return m_selectedRiver; }
    std::optional<int> selectedContinent() const { return m_selectedContinent; }

    // The report's two headings, each on a line of its own before the
    // rivers; a screen reader hears the rivers under the same heading.
    static constexpr std::string_view continentHeading = "Избран континент: ";
    static constexpr std::string_view riversHeading = "Реки: ";

private:
    // Which handler is running. While one runs, a click of the other kind
    // can only be the echo of its own change of selection.
    enum class ClickSource : short { None = 0, River = 1, Continent = 2 };

    void showContinentRivers();

    SelectionView &view;
    // The river last chosen, then the last river of its continent.
    std::optional<int> m_selectedRiver;
    std::optional<int> m_selectedContinent;
    ClickSource m_clickSource = ClickSource::None;
};
