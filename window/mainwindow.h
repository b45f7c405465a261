// The window room: the one window a pupil sees, and the end of the data flow.
//
// At start the window copies the catalogue into its controls: continent names
// into the option buttons' captions, river names into the visible list and
// continent codes into a hidden list beside it. From then on it forwards the
// two kinds of click to the selection controller and serves the controller's
// reads and writes of those controls through SelectionView, whose strings
// are UTF-8: they become Qt's as they go into a control and UTF-8 again as
// they come out. Every conversion from UTF-8 goes through utf8.h.
#pragma once

#include "selection/selectioncontroller.h"
#include "selection/selectionview.h"

#include <QWidget>

#include <array>

class ContinentButton;
class ContinentFrame;
class FocusRing;
class QButtonGroup;
class QLabel;
class QListWidget;
class ReportArea;
class RiverList;

class MainWindow : public QWidget, public SelectionView {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    int riverCount() const override;
    std::string riverName(int position) const override;
    std::string riverCode(int position) const override;
    int selectedRiver() const override;
    void selectRiver(int position) override;
    void selectContinent(int code) override;
    std::string continentCaption(int code) const override;
    std::string reportText() const override;
    void setReportText(std::string_view text) override;

    enum class Choice { Continent, River };

    // The desktop's wishes for every program's look, followed while the
    // window is open; the focus and the choice stay as they are.
    // Text at this many times its size, and the whole window with it, as
    // far as the screen's work area holds it.
    void setTextScale(qreal factor);
    // Plain white fills, an ink border round the continents and thicker
    // focus rings; the program's own colours when off.
    void setHighContrast(bool on);

    void setVisible(bool visible) override;

signals:
    // Round the controller's answer to each click of the pupil's, with the
    // kind of control clicked. The controller's own changes of selection
    // raise clicks too, which come as pairs nested inside the pupil's.
    void choosing(MainWindow::Choice kind);
    void chosen();

private:
    void createReportArea();
    void createLabels();
    void createContinentGroup();
    void createRiverLists();
    void setTabOrder();
    void routeClicks();
    void nameForAssistiveTechnology();
    void layOut();
    void fitContinentCaptions(int covered);
    void colourControls();

    ReportArea *reportArea = nullptr;
    QLabel *heading = nullptr;
    QLabel *riversLabel = nullptr;
    ContinentFrame *continentFrame = nullptr;
    std::array<ContinentButton *, 6> continentButtons{};
    QButtonGroup *continentGroup = nullptr;
    RiverList *riverList = nullptr;
    // The continent codes, item for item beside the river names; never shown.
    QListWidget *codeList = nullptr;
    FocusRing *focusRing = nullptr;
    qreal m_textScale = 1;
    // What the desktop asked for, which the screen may not hold whole.
    qreal m_askedTextScale = 1;
    bool m_highContrast = false;

    SelectionController controller{*this};
};
