// What a screen reader, a braille display and a magnifier are told of the
// report area: Qt's own interface for a plain text area, with every
// character where the area draws it. Qt's places each line's characters as
// if the line were the first, since a plain text area lays its lines out
// each on its own and stacks them only as it paints, so a magnifier
// following the caret down the report stayed on the first line. Register
// of workarounds (docs/workarounds.md): "The report's characters and text
// attributes".
#pragma once

#include <QAccessibleWidget>

class QTextCursor;
class ReportArea;

class ReportAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReportAccessible(ReportArea *area);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface, in the report's own offsets: one per
    // character, each line's end a character of its own.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    // On the screen, as the area draws it now, scrolled out of view or not.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    ReportArea *area() const;
    QTextCursor cursorAt(int offset) const;
};
