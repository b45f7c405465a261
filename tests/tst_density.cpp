#include "oracle.h"

#include "window/mainwindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>

// Run once for each scale factor a school screen may have (QT_SCALE_FACTOR
// 1, 1.25, 1.5, 2, set by CTest), and once for each text scale a desktop may
// ask for (RIVERS_TEXT_SCALE, as GNOME's Large Text and its larger steps
// do). Nothing may be cut off: every caption and river name fits the room
// its control gives it, measured in the control's own font, and every line
// of the report area wraps inside it.
class TestDensity : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowKeepsItsProportions();
    void captionsFit_data();
    void captionsFit();
    void riverNamesFit();
    void riverRowsShowWhole();
    void reportLinesWrapInside();
    void reportLinesShowWhole();

private:
    MainWindow *window = nullptr;
    const qreal textScale = qEnvironmentVariable("RIVERS_TEXT_SCALE", QStringLiteral("1")).toDouble();
};

namespace {

QString measured(const QWidget *control, const QString &text, qreal width, qreal room)
{
    return QStringLiteral("%1 \"%2\" in %3: %4 wide, room for %5")
        .arg(control->objectName(), text, QFontInfo(control->font()).family())
        .arg(width)
        .arg(room);
}

// At each text scale: the client area, and the rows at the top of each
// continent's strip that the strip above covers. The window grows with the
// text; the strips, 19 pixels tall and 16 apart at 1, overlap the more.
struct AtScale {
    qreal textScale;
    QSize clientArea;
    int coveredRows;
};
constexpr AtScale atScales[] = {
    {1, {461, 359}, 3},
    {1.25, {576, 449}, 4},
    {1.5, {692, 539}, 5},
    {2, {922, 718}, 6},
};

const AtScale *atScale(qreal textScale)
{
    for (const AtScale &known : atScales)
        if (qFuzzyCompare(known.textScale, textScale))
            return &known;
    return nullptr;
}

// A glyph's outline may reach past an edge by less than this, in pixels:
// what is cut there is only the faint antialiased fringe of one pixel row.
constexpr qreal fringe = 0.125;

// Where the ink of a line of text lies, top and bottom, when it is centred
// on a band of the given height, as the style centres captions and items.
std::pair<qreal, qreal> inkRows(const QFont &font, const QString &text, qreal bandHeight)
{
    const QFontMetricsF metrics(font);
    const qreal baseline = (bandHeight - metrics.height()) / 2 + metrics.ascent();
    const QRectF ink = metrics.tightBoundingRect(text);
    return {baseline + ink.top(), baseline + ink.bottom()};
}

// What is left over under a scroll area's whole lines stays empty, in the
// colour of the field above it: the colour in the middle of that strip, and
// the field's, when there is a strip.
std::optional<std::pair<QColor, QColor>> leftOverColour(QAbstractScrollArea *area)
{
    const QRect viewport = area->viewport()->geometry();
    const int bottom = area->contentsRect().bottom();
    if (bottom <= viewport.bottom())
        return std::nullopt;
    const QImage image = area->grab().toImage();
    const QPoint middle(viewport.center().x(), (viewport.bottom() + 1 + bottom) / 2);
    return std::pair(image.pixelColor(middle * image.devicePixelRatio()),
                     area->viewport()->palette().color(QPalette::Base));
}

} // namespace

void TestDensity::init()
{
    QVERIFY2(atScale(textScale), "RIVERS_TEXT_SCALE is none of the scales this test knows");
    window = new MainWindow;
    window->setTextScale(textScale);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestDensity::cleanup()
{
    delete window;
    window = nullptr;
}

void TestDensity::windowKeepsItsProportions()
{
    const qreal scale = window->devicePixelRatioF();
    const QSize pixels = window->grab().toImage().size();
    const QSize expected = atScale(textScale)->clientArea;
    QCOMPARE(window->size(), expected);
    QVERIFY2(qAbs(pixels.width() - expected.width() * scale) <= 1
                 && qAbs(pixels.height() - expected.height() * scale) <= 1,
             qPrintable(QStringLiteral("%1x%2 at %3").arg(pixels.width()).arg(pixels.height()).arg(scale)));
}

void TestDensity::captionsFit_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"Label1_0", "Label1_1", "Frame1", "Option1_0", "Option1_1", "Option1_2",
                             "Option1_3", "Option1_4", "Option1_5"})
        QTest::newRow(name) << name;
}

void TestDensity::captionsFit()
{
    QFETCH(QString, control);
    auto *widget = window->findChild<QWidget *>(control);
    QVERIFY(widget);
    const QFontMetricsF metrics(widget->font());

    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const qreal width = metrics.horizontalAdvance(label->text());
        QVERIFY2(width <= label->contentsRect().width(),
                 qPrintable(measured(label, label->text(), width, label->contentsRect().width())));
        QVERIFY(metrics.height() <= label->contentsRect().height());
    } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title =
            frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        const qreal width = metrics.horizontalAdvance(frame->title());
        QVERIFY2(width <= title.width() && frame->rect().contains(title),
                 qPrintable(measured(frame, frame->title(), width, title.width())));
    } else if (auto *button = qobject_cast<QRadioButton *>(widget)) {
        // The caption stands right of the circle, in the strip's contents.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        const qreal width = metrics.horizontalAdvance(button->text());
        QVERIFY2(width <= contents.width() && button->rect().contains(contents),
                 qPrintable(measured(button, button->text(), width, contents.width())));
        // The strip above covers this strip's top rows (Option1_0 has none
        // above it, but its caption sits the same way). The letters must lie
        // below them and above the strip's bottom.
        const int covered = atScale(textScale)->coveredRows;
        const auto [top, bottom] = inkRows(button->font(), button->text(), contents.height());
        QVERIFY2(contents.top() + top >= covered - fringe
                     && contents.top() + bottom <= button->height() + fringe,
                 qPrintable(QStringLiteral("%1: ink from row %2 to %3, visible from %4 to %5")
                                .arg(control)
                                .arg(contents.top() + top)
                                .arg(contents.top() + bottom)
                                .arg(covered)
                                .arg(button->height())));
    } else {
        QFAIL("no caption to measure");
    }
}

void TestDensity::riverNamesFit()
{
    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    // Eighty rivers never fit, so the scroll bar always takes its share of
    // the width; the viewport is what is left.
    QVERIFY(rivers->verticalScrollBar()->isVisible());
    const int margin = rivers->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rivers) + 1;
    const qreal room = rivers->viewport()->width() - 2 * margin;
    const QFontMetricsF metrics(rivers->font());
    for (int row = 0; row < rivers->count(); ++row) {
        const QString name = rivers->item(row)->text();
        const qreal width = metrics.horizontalAdvance(name);
        QVERIFY2(width <= room, qPrintable(measured(rivers, name, width, room)));
        const int height = rivers->visualItemRect(rivers->item(row)).height();
        const auto [top, bottom] = inkRows(rivers->font(), name, height);
        QVERIFY2(top >= -fringe && bottom <= height + fringe,
                 qPrintable(QStringLiteral("%1: ink from row %2 to %3 of %4").arg(name).arg(top).arg(bottom).arg(height)));
    }
}

void TestDensity::riverRowsShowWhole()
{
    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    QScrollBar *bar = rivers->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Wherever the pupil scrolls, a river shows whole or not at all: never
    // the tops of its letters, nor a strip of highlight under the last row.
    for (int value = bar->minimum(); value <= bar->maximum(); ++value) {
        bar->setValue(value);
        const QRect viewport = rivers->viewport()->rect();
        for (int row = 0; row < rivers->count(); ++row) {
            const QRect shown = rivers->visualItemRect(rivers->item(row)).intersected(viewport);
            QVERIFY2(shown.isEmpty() || shown.height() == rivers->visualItemRect(rivers->item(row)).height(),
                     qPrintable(QStringLiteral("scrolled to %1: %2 shows %3 of its %4 rows")
                                    .arg(value)
                                    .arg(rivers->item(row)->text())
                                    .arg(shown.height())
                                    .arg(rivers->visualItemRect(rivers->item(row)).height())));
        }
    }
    if (const auto strip = leftOverColour(rivers))
        QCOMPARE(strip->first, strip->second);
}

void TestDensity::reportLinesWrapInside()
{
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1_0"));
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    const auto checkLines = [text](const QString &what) {
        const qreal room = text->viewport()->width() - 2 * text->document()->documentMargin();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            // The area lays out only what it has shown; have every block laid out.
            text->document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            QVERIFY(layout->lineCount() > 0 || block.text().isEmpty());
            for (int i = 0; i < layout->lineCount(); ++i) {
                const qreal width = layout->lineAt(i).naturalTextWidth();
                QVERIFY2(width <= room, qPrintable(QStringLiteral("%1, \"%2\": a line %3 wide, room for %4")
                                                       .arg(what, block.text())
                                                       .arg(width)
                                                       .arg(room)));
            }
        }
    };
    checkLines(QStringLiteral("statement"));
    for (int code = 0; code < 6; ++code) {
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Option1_%1").arg(code)),
                          Qt::LeftButton);
        QCOMPARE(window->reportText(), expectedReport(code));
        checkLines(QStringLiteral("report %1").arg(code));
    }
}

void TestDensity::reportLinesShowWhole()
{
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1_0"));
    // The statement at start, and Asia's report, the longest, as each first
    // shows: from the top, no line cut off at the bottom.
    for (int code : {-1, 1}) {
        if (code >= 0)
            QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Option1_%1").arg(code)),
                              Qt::LeftButton);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        const QRect viewport = text->viewport()->rect();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + layout->lineAt(i).textStart());
                const QRect line = text->cursorRect(cursor);
                const int shown = line.intersected(viewport).height();
                QVERIFY2(shown == 0 || shown == line.height(),
                         qPrintable(QStringLiteral("%1: \"%2…\" shows %3 of its %4 rows")
                                        .arg(code < 0 ? QStringLiteral("statement")
                                                      : QStringLiteral("report %1").arg(code))
                                        .arg(block.text().mid(layout->lineAt(i).textStart(), 20))
                                        .arg(shown)
                                        .arg(line.height())));
            }
        }
    }
    if (const auto strip = leftOverColour(text))
        QCOMPARE(strip->first, strip->second);
}

QTEST_MAIN(TestDensity)
#include "tst_density.moc"
