#include "riverlist.h"

#include "look.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// River rows tall enough for the ink of every river name: the feet of д and
// the tail of у reach below the rows Qt makes, and the row below would cut
// them off.
class RiverRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The list asks on every layout; the ink is measured once for each font.
        if (option.font != measuredFont || inkHeight < 0) {
            measuredFont = option.font;
            inkHeight = look::riverRowHeight(option.font);
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), inkHeight));
        return size;
    }

    // The chosen river stands out by more than its colour: its name is
    // underlined. Its colours are the desktop's selection colours, with the
    // band darkened or lightened where they fall short of the contrast that
    // every text of the window has.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem chosen(option);
        chosen.font.setUnderline(true);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor band = chosen.palette.color(group, QPalette::Highlight);
            const QColor text = chosen.palette.color(group, QPalette::HighlightedText);
            chosen.palette.setColor(group, QPalette::Highlight, readable(band, text));
        }
        QStyledItemDelegate::paint(painter, chosen, index);
    }

private:
    // The scheme changes seldom, and the chosen row is painted often.
    QColor readable(const QColor &band, const QColor &text) const
    {
        const auto key = std::pair(band.rgba(), text.rgba());
        auto found = shades.find(key);
        if (found == shades.end())
            found = shades.emplace(key, look::readableBackground(band, text)).first;
        return found->second;
    }

    mutable QFont measuredFont;
    mutable int inkHeight = -1;
    mutable std::map<std::pair<QRgb, QRgb>, QColor> shades;
};

} // namespace

RiverList::RiverList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new RiverRows(this));
    // Below the last whole row the list shows its own field colour, not the
    // window's behind it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// Only whole rows show, as in a list box that keeps to whole rows: the rows
// rarely divide the list's height, and the row under the last whole one
// would show the tops of its letters, or a strip of highlight when it is the
// chosen river. What is left over stays empty below the rows.
void RiverList::updateGeometries()
{
    if (count() > 0) {
        const int leftOver = contentsRect().height() % sizeHintForRow(0);
        if (viewportMargins().bottom() != leftOver)
            setViewportMargins(0, 0, 0, leftOver);
    }
    QListWidget::updateGeometries();
}

int RiverList::chosenRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A Ctrl+click on the chosen river would deselect it. So would a press on the
// chosen river released off every river: Qt defers that press to the release
// and then selects what lies under the pointer, which is nothing.
QItemSelectionModel::SelectionFlags RiverList::selectionCommand(const QModelIndex &index,
                                                                const QEvent *event) const
{
    const auto command = QListWidget::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    if ((command & QItemSelectionModel::Clear) && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    return command;
}

// Tabbing into the list marks its first river without choosing it. Home, Up
// or Page Up there would move nowhere and so choose nothing; let every key
// that moves through the list choose the river it ends on.
void RiverList::keyPressEvent(QKeyEvent *event)
{
    QListWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!selectionModel()->hasSelection() && currentIndex().isValid())
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        break;
    default:
        break;
    }
}

// Qt tells assistive technology that the focus is on the new current river
// whenever it changes, even when a continent's choice moves it and the keys
// still go to the continent buttons. A screen reader would follow it into the
// list and read out a river the pupil is not on.
void RiverList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}
