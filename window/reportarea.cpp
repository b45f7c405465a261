#include "reportarea.h"

#include "utf8.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

ReportArea::ReportArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(true);
    // Read-only would also take away the keyboard caret; keep it so that the
    // report can be read and selected without a mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    // Below the last whole line the area shows its own field colour, not the
    // window's behind it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void ReportArea::setReport(std::string_view report)
{
    if (report == m_report) {
        // What setPlainText would leave, without laying out and repainting
        // the whole text: a river of the chosen continent gives its report
        // again. Where it is left so already, nothing is repainted.
        const QTextCursor cursor = textCursor();
        if (cursor.position() != 0 || cursor.hasSelection())
            moveCursor(QTextCursor::Start);
        verticalScrollBar()->setValue(0);
    } else {
        m_report = report;
        QString shown = fromUtf8(report);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setPlainText(shown);
    }
    emit reportSet();
}

void ReportArea::resizeEvent(QResizeEvent *event)
{
    showWholeLines();
    QPlainTextEdit::resizeEvent(event);
}

void ReportArea::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showWholeLines();
}

// The statement and every report start at the top, and the last line the
// area shows there is whole: with Qt 6.4's line spacing nine lines fill it
// exactly, but Qt 6.8 no longer counts the font's leading and the tops of a
// tenth line's letters would show under them. What is left over stays empty
// below the lines.
void ReportArea::showWholeLines()
{
    // Lines stand the font's line spacing apart, rounded up to whole pixels.
    const int lineHeight = int(std::ceil(QFontMetricsF(font()).lineSpacing()));
    const int lines = contentsRect().height() - int(document()->documentMargin());
    const int leftOver = lines % lineHeight;
    if (viewportMargins().bottom() != leftOver)
        setViewportMargins(0, 0, 0, leftOver);
}
