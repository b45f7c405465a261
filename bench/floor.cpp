// The two start-up floors the program is measured against. Both are the
// program's window (size, frame, caption, colour, font, place on the screen)
// with its heading, built from the same look and texts as the program, and
// have no icon, control or logic of their own.
//
// Floor A is that alone: what loading Qt and the fonts costs.
// Floor B (built with FLOOR_B=1) adds every other text the window shows at
// start as a plain label where the program shows it: the glyphs on screen.
// What the program costs above floor B is what its controls and its own code
// add.
//
// The texts inside the controls stand where those controls put them, worked
// out here from the style's frame, scroll bar and indicator sizes rather
// than from the controls themselves, which floor B must not build. The report
// area's lines are wrapped by adding up the characters' advances, without
// shaping, and only as far as the area shows them; so a wrap may fall one
// word apart from the program's, and floor B leaves out the frames, scroll
// bars and circles that carry no text.
#include "catalogue/catalogue.h"
#include "window/look.h"
#include "window/placement.h"
#include "window/texts.h"
#include "window/utf8.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <cmath>
#include <string_view>

#ifndef FLOOR_B
#define FLOOR_B 0
#endif

namespace {

QLabel *addLabel(QWidget *window, const QString &text, QRect place, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, window);
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

// The labels the program colours itself: the heading and the rivers' caption.
QLabel *addCaption(QWidget *window, std::string_view text, QRect place)
{
    QLabel *label = addLabel(window, fromUtf8(text), place, Qt::AlignCenter);
    look::colour(label, look::labelColour);
    return label;
}

[[maybe_unused]] void addContinents(QWidget *window)
{
    const QRect frame = look::continentFrame;
    addLabel(window, fromUtf8(texts::continentsFrame),
             QRect(frame.left(), frame.top(), frame.width(), window->fontMetrics().height()),
             Qt::AlignLeft | Qt::AlignTop);

    // Each caption on its coloured strip, past the circle. The last one made
    // lies on top, and the program stacks each strip above the one below it.
    const QStyle *style = window->style();
    const int indent = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
        + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    for (int code = int(catalogue::continents.size()) - 1; code >= 0; --code) {
        QLabel *caption =
            addLabel(window, fromUtf8(catalogue::continents[std::size_t(code)]),
                     look::continentButton(code).translated(frame.topLeft()),
                     Qt::AlignLeft | Qt::AlignVCenter);
        caption->setContentsMargins(indent, 0, 0, 0);
        look::colour(caption, look::continentColour);
    }
}

// Inside a scrolled control's frame, left of its vertical scroll bar.
QRect scrolledInside(const QWidget *window, QRect control)
{
    const QStyle *style = window->style();
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return control.adjusted(frame, frame, -frame - style->pixelMetric(QStyle::PM_ScrollBarExtent),
                            -frame);
}

// One label per line, cut where the control's inside ends.
void addLine(QWidget *window, const QString &text, QRect line, const QRect &inside)
{
    line &= inside;
    if (!line.isEmpty())
        addLabel(window, text, line, Qt::AlignLeft | Qt::AlignVCenter);
}

[[maybe_unused]] void addRivers(QWidget *window)
{
    const QRect inside = scrolledInside(window, look::riverList);
    // The program's rows, of which it shows only whole ones.
    const int rowHeight = look::riverRowHeight(window->font());
    const int margin = window->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    for (std::size_t row = 0; row < catalogue::rivers.size(); ++row) {
        const int top = inside.top() + int(row) * rowHeight;
        if (top + rowHeight > inside.bottom() + 1)
            break;
        addLine(window, fromUtf8(catalogue::rivers[row].name),
                QRect(inside.left() + margin, top, inside.width() - margin, rowHeight), inside);
    }
}

[[maybe_unused]] void addStatement(QWidget *window)
{
    const QRect inside = scrolledInside(window, look::reportArea);
    const int documentMargin = 4; // QTextDocument's own
    const int width = inside.width() - 2 * documentMargin;
    const QFontMetricsF metrics(window->font());
    const int lineHeight = int(std::ceil(metrics.height()));
    int top = inside.top() + documentMargin;

    const QString statement = fromUtf8(texts::statement);
    for (const QString &paragraph : statement.split(QStringLiteral("\r\n"))) {
        // Greedy wrapping at blanks, as the report area wraps at word ends.
        qsizetype lineStart = 0, lastBlank = -1;
        qreal advance = 0;
        for (qsizetype at = 0; top <= inside.bottom(); ++at) {
            const bool end = at == paragraph.size();
            if (!end) {
                advance += metrics.horizontalAdvance(paragraph[at]);
                if (paragraph[at] == u' ')
                    lastBlank = at;
            }
            if (end || (advance > width && lastBlank > lineStart)) {
                const qsizetype lineEnd = end ? at : lastBlank + 1;
                addLine(window, paragraph.mid(lineStart, lineEnd - lineStart),
                        QRect(inside.left() + documentMargin, top, width, lineHeight), inside);
                top += lineHeight;
                if (end)
                    break;
                lineStart = lineEnd;
                at = lineEnd - 1;
                advance = 0;
                lastBlank = -1;
            }
        }
        if (top > inside.bottom())
            break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QWidget window(nullptr, look::windowFlags);
    window.setWindowTitle(fromUtf8(texts::windowTitle));
    window.setFixedSize(look::clientArea);
    look::colourWindow(&window);
    window.setFont(look::windowFont());
    addCaption(&window, texts::heading, look::heading);
#if FLOOR_B
    addCaption(&window, texts::riversLabel, look::riversLabel);
    addContinents(&window);
    addRivers(&window);
    addStatement(&window);
#endif

    centreOnScreen(window);
    window.show();
    return app.exec();
}
