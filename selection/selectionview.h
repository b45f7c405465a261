// The selection room answers the pupil's clicks. Data flows into it from the
// window's controls, which the window filled from the catalogue, and back out
// to them: the controller reads rivers, codes and captions through this
// interface, then writes the report and moves the other group's selection.
//
// SelectionView holds every read and change the controller makes of the
// window, and one read it never makes: the report's text, which only the
// tests read back. Each member is one read or one change of one control, no coarser: the window
// may answer a change of selection by raising that control's click again,
// nested inside the change, and the controller's guard must see that echo at
// the very point where it happens. A coarser "show this choice" call would
// hide where the echo comes from and move the logic into the window; a
// finer one would only split what is one step for a pupil.
//
// Positions count from 0 and are the same in the list of names and in the
// list of codes. All text is UTF-8.
#pragma once

#include <string>
#include <string_view>

class SelectionView {
public:
    virtual ~SelectionView() = default;

    // How many rivers the list holds.
    virtual int riverCount() const = 0;
    // The name of the river at a position, as the list shows it.
    virtual std::string riverName(int position) const = 0;
    // The continent code of the river at a position, as text.
    virtual std::string riverCode(int position) const = 0;
    // The position of the river chosen in the list; -1 while none is.
    virtual int selectedRiver() const = 0;
    // Chooses the river at a position in the list. The window may raise the
    // river click before this returns.
    virtual void selectRiver(int position) = 0;
    // Chooses a continent's button and clears the other five. The window may
    // raise the continent click before this returns.
    virtual void selectContinent(int code) = 0;
    // The caption of a continent's button.
    virtual std::string continentCaption(int code) const = 0;
    // The whole text of the report area. The controller never reads it back.
    virtual std::string reportText() const = 0;
    // Replaces the whole text of the report area.
    virtual void setReportText(std::string_view text) = 0;
};
