#include "mainwindow.h"

#include "catalogue/catalogue.h"
#include "continentbutton.h"
#include "continentframe.h"
#include "focusring.h"
#include "look.h"
#include "placement.h"
#include "reportarea.h"
#include "riverlist.h"
#include "texts.h"
#include "utf8.h"

#include <QButtonGroup>
#include <QImageReader>
#include <QLabel>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, look::windowFlags)
{
    setWindowTitle(fromUtf8(texts::windowTitle));
    // Read as PNG and nothing else: left to guess, Qt would load and start
    // every image plugin installed (SVG, JPEG, GIF, ICO) to ask each whether
    // it reads the file, though it decodes PNG itself.
    QImageReader icon(QStringLiteral(":/org.example.ContinentsRivers.png"), "png");
    icon.setAutoDetectImageFormat(false);
    setWindowIcon(QPixmap::fromImage(icon.read()));
    setFixedSize(look::clientArea);
    look::colourWindow(this);
    setFont(look::windowFont());

    createReportArea();
    createLabels();
    createContinentGroup();
    createRiverLists();
    setTabOrder();
    routeClicks();
    nameForAssistiveTechnology();
    new FocusRing(this, {reportArea, riverList});

    setReportText(texts::statement);
    reportArea->setFocus();

    centreOnScreen(*this);
    keepNormalState(*this);
}

void MainWindow::createReportArea()
{
    reportArea = new ReportArea(this);
    reportArea->setObjectName(QStringLiteral("Text1_0"));
    reportArea->setGeometry(look::reportArea);
}

void MainWindow::createLabels()
{
    const auto makeLabel = [this](const char *name, std::string_view caption, QRect place) {
        auto *label = new QLabel(fromUtf8(caption), this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(place);
        label->setAlignment(Qt::AlignCenter);
        look::colour(label, look::labelColour);
        return label;
    };
    heading = makeLabel("Label1_0", texts::heading, look::heading);
    riversLabel = makeLabel("Label1_1", texts::riversLabel, look::riversLabel);
}

void MainWindow::createContinentGroup()
{
    continentFrame = new ContinentFrame(fromUtf8(texts::continentsFrame), this);
    continentFrame->setObjectName(QStringLiteral("Frame1"));
    continentFrame->setGeometry(look::continentFrame);
    continentFrame->setFocusPolicy(Qt::NoFocus);
    look::colour(continentFrame, look::windowColour);

    // The group keeps at most one of the buttons checked, and tells which
    // one a click chose by its continent code.
    continentGroup = new QButtonGroup(this);
    for (int code = 0; code < int(continentButtons.size()); ++code) {
        auto *button = new ContinentButton(fromUtf8(catalogue::continents[code]), continentFrame);
        button->setObjectName(QStringLiteral("Option1_%1").arg(code));
        button->setGeometry(look::continentButton(code));
        look::colour(button, look::continentColour);
        continentButtons[code] = button;
        continentGroup->addButton(button, code);
    }
    // Each strip is 19 pixels tall but they stand 16 apart, so neighbours
    // overlap by three. Stacking every button above the one below it lets
    // the overlap cover only the empty top of the lower strip, never the
    // descenders of a caption.
    for (auto it = continentButtons.rbegin(); it != continentButtons.rend(); ++it)
        (*it)->raise();
    const int covered = continentButtons[0]->geometry().bottom() + 1 - continentButtons[1]->y();
    for (auto *button : continentButtons)
        button->setCoveredRows(covered);
}

void MainWindow::createRiverLists()
{
    riverList = new RiverList(this);
    riverList->setObjectName(QStringLiteral("List1_0"));
    riverList->setGeometry(look::riverList);

    codeList = new QListWidget(this);
    codeList->setObjectName(QStringLiteral("List1_1"));
    codeList->setGeometry(look::codeList);
    codeList->setFocusPolicy(Qt::NoFocus);
    codeList->hide();

    // Each list takes its items in one insertion, not eighty.
    QStringList names, codes;
    names.reserve(qsizetype(catalogue::rivers.size()));
    codes.reserve(qsizetype(catalogue::rivers.size()));
    for (const auto &river : catalogue::rivers) {
        names.append(fromUtf8(river.name));
        codes.append(fromUtf8(river.code));
    }
    riverList->addItems(names);
    codeList->addItems(codes);
}

void MainWindow::setTabOrder()
{
    // Labels, the frame and the hidden list take no focus, so the chain is
    // the report area, four continents, the rivers, the last two continents.
    QWidget *const chain[] = {reportArea,          continentButtons[0], continentButtons[1],
                              continentButtons[2], continentButtons[3], riverList,
                              continentButtons[4], continentButtons[5]};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::routeClicks()
{
    // A river click is a change of the list's selection, by mouse or keyboard.
    // Tabbing into the list moves only its current item, so it chooses nothing.
    connect(riverList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (!selected.isEmpty()) {
                    emit choosing(Choice::River);
                    controller.riverClick(0);
                    emit chosen();
                }
            });
    // A click fires for mouse, Space and arrow-key choices, and for a click on
    // the option that is already selected; never for setChecked(). It comes
    // before the click returns, which the controller's echo guard relies on.
    connect(continentGroup, &QButtonGroup::idClicked, this, [this](int code) {
        emit choosing(Choice::Continent);
        controller.continentClick(code);
        emit chosen();
    });
}

void MainWindow::nameForAssistiveTechnology()
{
    // The option buttons are named by their captions and the frame by its
    // title; Qt reads those itself, and it reads the frame as the buttons'
    // label.
    reportArea->setAccessibleName(fromUtf8(texts::reportName));
    riverList->setAccessibleName(fromUtf8(texts::riverListName));
    riverList->setAccessibleDescription(fromUtf8(texts::riverListDescription));
    riversLabel->setBuddy(riverList);
}

int MainWindow::riverCount() const
{
    return riverList->count();
}

std::string MainWindow::riverName(int position) const
{
    return riverList->item(position)->text().toStdString();
}

std::string MainWindow::riverCode(int position) const
{
    return codeList->item(position)->text().toStdString();
}

int MainWindow::selectedRiver() const
{
    return riverList->chosenRow();
}

void MainWindow::selectRiver(int position)
{
    riverList->setCurrentRow(position);
}

void MainWindow::selectContinent(int code)
{
    continentButtons[code]->setChecked(true);
}

std::string MainWindow::continentCaption(int code) const
{
    return continentButtons[code]->text().toStdString();
}

std::string MainWindow::reportText() const
{
    return reportArea->report();
}

void MainWindow::setReportText(std::string_view text)
{
    reportArea->setReport(text);
}
