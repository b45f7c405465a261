#include "selectioncontroller.h"

#include "catalogue/catalogue.h"

#include <cmath>
#include <string>

namespace {

constexpr std::string_view lineEnd = "\r\n";

bool isContinentCode(double value)
{
    return value >= 0 && value < double(catalogue::continents.size()) && std::trunc(value) == value;
}

} // namespace

SelectionController::SelectionController(SelectionView &view)
    : view(view)
{
}

void SelectionController::continentClick(int code)
{
    if (m_clickSource == ClickSource::River)
        return; // the echo of our own option assignment
    if (!isContinentCode(code))
        return;

    m_clickSource = ClickSource::Continent;
    m_selectedContinent = code;
    showContinentRivers();
    if (m_selectedRiver)
        view.selectRiver(*m_selectedRiver);
    m_clickSource = ClickSource::None;
}

void SelectionController::riverClick(int /*fromList*/)
{
    if (m_clickSource == ClickSource::Continent)
        return; // the echo of our own list assignment

    // A click can reach us with nothing selected (a list cleared by the
    // toolkit) or, from a misbehaving view, with a stale position. Either
    // way there is no river to report on, so nothing changes.
    const int position = view.selectedRiver();
    if (position < 0 || position >= view.riverCount())
        return;
    const double code = catalogue::parseLeadingNumber(view.riverCode(position));
    if (!isContinentCode(code))
        return;

    m_clickSource = ClickSource::River;
    m_selectedRiver = position;
    m_selectedContinent = int(code);
    view.selectContinent(*m_selectedContinent);
    showContinentRivers();
    m_clickSource = ClickSource::None;
}

// Builds the whole report first and assigns it once: the text is the same as
// appending line by line, but the area changes (and is announced) only once.
void SelectionController::showContinentRivers()
{
    const int count = view.riverCount();
    std::string report;
    report.append(continentHeading)
        .append(view.continentCaption(*m_selectedContinent))
        .append(lineEnd);
    report.append(riversHeading).append(lineEnd);
    for (int position = 0; position < count; ++position) {
        if (catalogue::parseLeadingNumber(view.riverCode(position)) == *m_selectedContinent) {
            report.append(view.riverName(position)).append(lineEnd);
            m_selectedRiver = position;
        }
    }
    view.setReportText(report);
}
