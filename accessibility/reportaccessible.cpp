#include "reportaccessible.h"

#include "window/reportarea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <tuple>

ReportAccessible::ReportAccessible(ReportArea *area)
    : QAccessibleWidget(area, QAccessible::EditableText)
{
}

ReportArea *ReportAccessible::area() const
{
    return static_cast<ReportArea *>(widget());
}

QTextCursor ReportAccessible::cursorAt(int offset) const
{
    QTextCursor cursor(area()->document());
    cursor.setPosition(offset);
    return cursor;
}

void *ReportAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ReportAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return area()->toPlainText();
    return QAccessibleWidget::text(t);
}

QAccessible::State ReportAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.readOnly = true;
    return state;
}

void ReportAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = area()->textCursor();
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
}

int ReportAccessible::selectionCount() const
{
    return area()->textCursor().hasSelection() ? 1 : 0;
}

void ReportAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void ReportAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = area()->textCursor();
    cursor.clearSelection();
    area()->setTextCursor(cursor);
}

void ReportAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = cursorAt(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    area()->setTextCursor(cursor);
}

int ReportAccessible::cursorPosition() const
{
    return area()->textCursor().position();
}

void ReportAccessible::setCursorPosition(int position)
{
    area()->setTextCursor(cursorAt(position));
}

QString ReportAccessible::text(int startOffset, int endOffset) const
{
    QTextCursor cursor = cursorAt(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// Lines are the lines the area shows, as Qt's own interface gives them, so
// that a braille display and the screen break the statement alike.
QString ReportAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    auto [start, end] = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), boundaryType);
    if (start == 0)
        end = 0;  // nothing stands before the first
    else
        std::tie(start, end) = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(start - 1), boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString ReportAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    auto [start, end] = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), boundaryType);
    std::tie(start, end) = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(end), boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString ReportAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int *startOffset, int *endOffset) const
{
    const auto [start, end] = QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

int ReportAccessible::characterCount() const
{
    return area()->document()->characterCount() - 1;
}

// The area's own caret rectangle gives the line's top and height where it
// stands now, scrolling included; the line's layout gives the character's
// width. The end of the text has a place, for the caret, but no width.
QRect ReportAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset > characterCount())
        return {};
    const QTextCursor cursor = cursorAt(offset);
    QRect place = area()->cursorRect(cursor);
    const QTextBlock block = cursor.block();
    const int inBlock = offset - block.position();
    const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(inBlock) : QTextLine();
    int width = 0;
    if (line.isValid() && inBlock < line.textStart() + line.textLength())
        width = qRound(line.cursorToX(inBlock + 1) - line.cursorToX(inBlock));
    place.setWidth(qMax(width, 0));
    return QRect(area()->viewport()->mapToGlobal(place.topLeft()), place.size());
}

int ReportAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint inViewport = area()->viewport()->mapFromGlobal(point);
    if (!area()->viewport()->rect().contains(inViewport))
        return -1;
    return area()->cursorForPosition(inViewport).position();
}

// Brings the text into view as a search would, the caret staying where it
// is: the area scrolls by whole lines.
void ReportAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (startIndex < 0 || endIndex > characterCount() || startIndex > endIndex)
        return;
    const QRect view = area()->viewport()->rect();
    const QRect first = area()->cursorRect(cursorAt(startIndex));
    const QRect last = area()->cursorRect(cursorAt(endIndex));
    QScrollBar *bar = area()->verticalScrollBar();
    const int lineHeight = qMax(first.height(), 1);
    if (first.top() < view.top())
        bar->setValue(bar->value() - (view.top() - first.top() + lineHeight - 1) / lineHeight);
    else if (last.bottom() > view.bottom())
        bar->setValue(bar->value() + qMin((last.bottom() - view.bottom() + lineHeight - 1) / lineHeight,
                                          (first.top() - view.top()) / lineHeight));
}

// What Qt's own interface gave a screen reader for the formatting, so that
// Orca still reads it when asked and marks it on braille: the format of the
// run the character is in, as IAccessible2 text attributes, Qt's bridge
// turning them into AT-SPI's. A run is a line's text, and each line end a
// run of its own, as Qt counts them. The end of the text answers as its
// last character. Qt 6.4 left out whether the text is struck through, which
// later releases give; the report gives it on every release. Qt's underline
// and right-to-left, which text set plain and in Bulgarian never has, are
// left out.
QString ReportAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    if (offset == -2)
        offset = cursorPosition();
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const QTextBlock block = area()->document()->findBlock(offset);
    QTextCharFormat format = block.charFormat();
    *startOffset = block.position();
    *endOffset = block.position() + block.length();
    for (auto run = block.begin(); !run.atEnd(); ++run) {
        const QTextFragment fragment = run.fragment();
        if (fragment.contains(offset)) {
            format = fragment.charFormat();
            *startOffset = fragment.position();
            *endOffset = qMin(*endOffset, fragment.position() + fragment.length());
            break;
        }
        *startOffset = fragment.position() + fragment.length();
    }

    const QFont font = format.font();
    QString family = font.families().value(0);
    for (const QChar special : QStringView(u"\\:,=;\""))
        family.replace(special, QStringLiteral("\\") + special);
    const auto colour = [](const QBrush &brush) {
        const QColor c = brush.color();
        return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    const auto align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;

    QString given;
    const auto add = [&given](const char *key, const QString &value) {
        given += QLatin1String(key) + u':' + value + u';';
    };
    if (!family.isEmpty())
        add("font-family", u'"' + family + u'"');
    if (font.pointSize() > 0)
        add("font-size", QString::number(font.pointSize()) + QStringLiteral("pt"));
    add("font-weight", font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal"));
    add("font-style", font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                      : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                            : QStringLiteral("normal"));
    add("text-line-through-type", font.strikeOut() ? QStringLiteral("single") : QStringLiteral("none"));
    add("text-position", format.verticalAlignment() == QTextCharFormat::AlignSubScript     ? QStringLiteral("sub")
                         : format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? QStringLiteral("super")
                                                                                         : QStringLiteral("baseline"));
    if (format.background().style() == Qt::SolidPattern)
        add("background-color", colour(format.background()));
    if (format.foreground().style() == Qt::SolidPattern)
        add("color", colour(format.foreground()));
    if (align == Qt::AlignLeft)
        add("text-align", QStringLiteral("left"));
    else if (align == Qt::AlignRight)
        add("text-align", QStringLiteral("right"));
    else if (align == Qt::AlignHCenter)
        add("text-align", QStringLiteral("center"));
    else if (align == Qt::AlignJustify)
        add("text-align", QStringLiteral("justify"));
    return given;
}
