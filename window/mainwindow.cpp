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
#include <QFontMetricsF>
#include <QImageReader>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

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
    setFont(look::windowFont());

    createReportArea();
    createLabels();
    createContinentGroup();
    createRiverLists();
    layOut();
    colourControls();
    setTabOrder();
    routeClicks();
    nameForAssistiveTechnology();
    focusRing = new FocusRing(this, {reportArea, riverList});

    setReportText(texts::statement);
    reportArea->setFocus();

    centreOnScreen(*this);
    keepNormalState(*this);
}

void MainWindow::createReportArea()
{
    reportArea = new ReportArea(this);
    reportArea->setObjectName(QStringLiteral("Text1_0"));
}

void MainWindow::createLabels()
{
    const auto makeLabel = [this](const char *name, std::string_view caption) {
        auto *label = new QLabel(fromUtf8(caption), this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    heading = makeLabel("Label1_0", texts::heading);
    riversLabel = makeLabel("Label1_1", texts::riversLabel);
}

void MainWindow::createContinentGroup()
{
    continentFrame = new ContinentFrame(fromUtf8(texts::continentsFrame), this);
    continentFrame->setObjectName(QStringLiteral("Frame1"));
    continentFrame->setFocusPolicy(Qt::NoFocus);

    // The group keeps at most one of the buttons checked, and tells which
    // one a click chose by its continent code.
    continentGroup = new QButtonGroup(this);
    for (int code = 0; code < int(continentButtons.size()); ++code) {
        auto *button = new ContinentButton(fromUtf8(catalogue::continents[code]), continentFrame);
        button->setObjectName(QStringLiteral("Option1_%1").arg(code));
        continentButtons[code] = button;
        continentGroup->addButton(button, code);
    }
    // Each strip is 19 pixels tall but they stand 16 apart, so neighbours
    // overlap by three. Stacking every button above the one below it lets
    // the overlap cover only the empty top of the lower strip, never the
    // descenders of a caption.
    for (auto it = continentButtons.rbegin(); it != continentButtons.rend(); ++it)
        (*it)->raise();
}

void MainWindow::createRiverLists()
{
    riverList = new RiverList(this);
    riverList->setObjectName(QStringLiteral("List1_0"));

    codeList = new QListWidget(this);
    codeList->setObjectName(QStringLiteral("List1_1"));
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

// Every place at the current text scale.
void MainWindow::layOut()
{
    const qreal scale = m_textScale;
    setFixedSize(look::scaled(look::clientArea, scale));
    reportArea->setGeometry(look::scaled(look::reportArea, scale));
    heading->setGeometry(look::scaled(look::heading, scale));
    riversLabel->setGeometry(look::scaled(look::riversLabel, scale));
    continentFrame->setGeometry(look::scaled(look::continentFrame, scale));
    for (int code = 0; code < int(continentButtons.size()); ++code)
        continentButtons[code]->setGeometry(look::scaled(look::continentButton(code), scale));
    const int covered = continentButtons[0]->geometry().bottom() + 1 - continentButtons[1]->y();
    for (auto *button : continentButtons)
        button->setCoveredRows(covered);
    fitContinentCaptions(covered);
    riverList->setGeometry(look::scaled(look::riverList, scale));
    codeList->setGeometry(look::scaled(look::codeList, scale));
}

// The strips overlap the more, the larger the scale, while a font's ascent
// and descent do not grow quite in step with its size: at 1.25 the top of
// the ф in Африка would reach into the rows the strip above covers. The continents
// then take the window's font made as much smaller as it takes, a quarter
// of a point at a time, their captions centred in the strip as the style
// centres them.
void MainWindow::fitContinentCaptions(int covered)
{
    if (m_textScale == 1 && !continentButtons[0]->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = this->font();
    if (m_textScale != 1) {
        const int height = continentButtons[0]->height();
        const auto fits = [&](const QFont &candidate) {
            const QFontMetricsF metrics(candidate);
            const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
            for (auto *button : continentButtons) {
                const QRectF ink = metrics.tightBoundingRect(button->text());
                if (baseline + ink.top() < covered || baseline + ink.bottom() > height)
                    return false;
            }
            return true;
        };
        while (!fits(font) && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    for (auto *button : continentButtons)
        button->setFont(font);
}

void MainWindow::colourControls()
{
    const auto fill = [this](const QColor &own) { return m_highContrast ? look::highContrastFill : own; };
    look::colourWindow(this, fill(look::windowColour));
    look::colour(heading, fill(look::labelColour));
    look::colour(riversLabel, fill(look::labelColour));
    look::colour(continentFrame, fill(look::windowColour));
    continentFrame->setInkBorder(m_highContrast);
    const int ring = m_highContrast ? look::highContrastFocusRingWidth : look::focusRingWidth;
    for (auto *button : continentButtons) {
        look::colour(button, fill(look::continentColour));
        button->setFocusRingWidth(ring);
    }
    if (focusRing)
        focusRing->setWidth(ring);
}

void MainWindow::setTextScale(qreal factor)
{
    m_askedTextScale = factor;
    factor = std::clamp(factor, look::smallestTextScale, look::largestTextScale);
    // No larger than the work area holds, frame included where the window
    // has one yet; never smaller than the window's own size for that.
    if (factor > 1 && screen()) {
        const QSize room = screen()->availableGeometry().size() - (frameGeometry().size() - size());
        const QSize client = look::clientArea;
        const qreal fits = std::min(qreal(room.width()) / client.width(), qreal(room.height()) / client.height());
        factor = std::max<qreal>(1, std::min(factor, std::floor(fits * 100) / 100));
    }
    if (factor == m_textScale)
        return;
    m_textScale = factor;
    setFont(look::windowFont(factor));
    layOut();
    // A list scrolled to its chosen river keeps it in sight.
    if (riverList->currentIndex().isValid())
        riverList->scrollTo(riverList->currentIndex());
    focusRing->refresh();
}

// A frame the platform draws itself, as Qt does on Wayland, is known only
// once the window first shows, and then it must fit too: the window is
// fitted again before anything is drawn.
void MainWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible)
        followScreenScale(*this);
    if (visible && m_askedTextScale > 1)
        setTextScale(m_askedTextScale);
}

void MainWindow::setHighContrast(bool on)
{
    if (on == m_highContrast)
        return;
    m_highContrast = on;
    colourControls();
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
                    controller.riverClick(0); // the visible list, number 0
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
