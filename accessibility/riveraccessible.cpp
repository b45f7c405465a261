#include "riveraccessible.h"

#include "announcer.h"

#include "window/riverlist.h"

#include <QItemSelectionModel>

namespace {

// One river, a row of the list. It holds its list and its row, not the
// item: a description or a state is always read from what is chosen now.
class RiverAccessible : public QAccessibleInterface,
                        public QAccessibleTableCellInterface,
                        public QAccessibleActionInterface,
                        public QAccessibleTextInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                        public QAccessibleAttributesInterface
#endif
{
public:
    RiverAccessible(RiverList *list, int row)
        : list(list), row(row)
    {
    }

    bool isValid() const override { return list && row < list->count(); }
    // The list is going: Qt may still ask a row whether it is valid as it
    // deletes it, when the list is no longer a RiverList.
    void forget() { list = nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return list ? list->window()->windowHandle() : nullptr; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TableCellInterface:
            return static_cast<QAccessibleTableCellInterface *>(this);
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface *>(this);
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        case QAccessible::AttributesInterface:
            return static_cast<QAccessibleAttributesInterface *>(this);
#endif
        default:
            return nullptr;
        }
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return index().data(Qt::DisplayRole).toString();
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Orca 48 and later speak a row's text in place of its name, and
        // so already say the lesson; they would say it twice. Register of
        // workarounds (docs/workarounds.md): "A chosen river's lesson on a
        // braille display".
        if (t == QAccessible::Description)
            return lesson();
#endif
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = list->visualRect(index());
        return QRect(list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // As Qt's own rows: a row scrolled out of the list's view does not show.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QRect shown = list->visualRect(index());
        if (!list->isVisible() || !list->viewport()->rect().intersects(shown)) {
            state.invisible = true;
            state.offscreen = true;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        if (list->currentIndex() == index())
            state.focused = true;
        return state;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return isValid() && list->selectionModel()->isSelected(index()); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // QAccessibleActionInterface: toggling a river chooses it. Nothing takes
    // a chosen river away, as in the list itself.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &action) override
    {
        if (action == toggleAction() && isValid() && !isSelected())
            table()->tableInterface()->selectRow(row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // QAccessibleTextInterface: what the row shows on a braille display,
    // which Orca takes from a row's text and never from its description.
    // The chosen river reads as the choice is said, "Урал, Европа. Реки:
    // …"; any other, its name. Orca 43 speaks the name and the
    // description; Orca 48 and later speak this text, read afresh each
    // time, so a chosen river is said and shown with its lesson in one.
    QString shown() const
    {
        const QString name = text(QAccessible::Name);
        const QString led = lesson();
        return led.isEmpty() ? name : name.trimmed() + QStringLiteral(", ") + led;
    }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom || !isValid())
            return {};
        return QVariant::fromValue(QHash<QString, QString>{{QStringLiteral("posinset"), QString::number(row + 1)},
                                                           {QStringLiteral("setsize"), QString::number(list->count())}});
    }
#endif

private:
    QModelIndex index() const { return list->model()->index(row, 0); }
    // What choosing this river led to, if it is the chosen one.
    QString lesson() const
    {
        const Announcer *announcer = isValid() ? Announcer::of(list) : nullptr;
        return announcer ? announcer->riverDescription(row) : QString();
    }

    QPointer<RiverList> list;
    const int row;
};

} // namespace

RiverListAccessible::RiverListAccessible(RiverList *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

RiverListAccessible::~RiverListAccessible()
{
    forgetRows();
}

RiverList *RiverListAccessible::list() const
{
    return static_cast<RiverList *>(widget());
}

void RiverListAccessible::forgetRows()
{
    for (QAccessible::Id id : std::as_const(rows)) {
        if (auto *river = static_cast<RiverAccessible *>(QAccessible::accessibleInterface(id)))
            river->forget();
        QAccessible::deleteAccessibleInterface(id);
    }
    rows.clear();
}

void *RiverListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::TableInterface:
        return static_cast<QAccessibleTableInterface *>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    case QAccessible::SelectionInterface:
        return static_cast<QAccessibleSelectionInterface *>(this);
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    case QAccessible::AttributesInterface:
        return static_cast<QAccessibleAttributesInterface *>(this);
#endif
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QString RiverListAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        if (const Announcer *announcer = Announcer::of(list()))
            return announcer->riverListDescription();
    if (t == QAccessible::Name)
        return list()->accessibleName();
    return QAccessibleWidget::text(t);
}

int RiverListAccessible::childCount() const
{
    return list()->count();
}

QAccessibleInterface *RiverListAccessible::child(int index) const
{
    if (index < 0 || index >= list()->count())
        return nullptr;
    if (const auto known = rows.constFind(index); known != rows.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto *row = new RiverAccessible(list(), index);
    rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int RiverListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
        return -1;
    const QAccessibleInterface *iface = child;
    const auto *cell = const_cast<QAccessibleInterface *>(iface)->tableCellInterface();
    return cell ? cell->rowIndex() : -1;
}

QAccessibleInterface *RiverListAccessible::childAt(int x, int y) const
{
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

// The current river, as Qt's list gives it.
QAccessibleInterface *RiverListAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    return current.isValid() ? child(current.row()) : nullptr;
}

QAccessibleInterface *RiverListAccessible::cellAt(int row, int column) const
{
    return column == 0 ? child(row) : nullptr;
}

int RiverListAccessible::selectedCellCount() const
{
    return selectedRowCount();
}

QList<QAccessibleInterface *> RiverListAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (int row : selectedRows())
        cells << child(row);
    return cells;
}

int RiverListAccessible::selectedRowCount() const
{
    return int(list()->selectionModel()->selectedRows().size());
}

int RiverListAccessible::columnCount() const
{
    return 1;
}

int RiverListAccessible::rowCount() const
{
    return list()->count();
}

QList<int> RiverListAccessible::selectedRows() const
{
    QList<int> found;
    for (const QModelIndex &index : list()->selectionModel()->selectedRows())
        found << index.row();
    return found;
}

bool RiverListAccessible::isRowSelected(int row) const
{
    return list()->selectionModel()->isRowSelected(row, {});
}

// One river at a time, as the list itself chooses.
bool RiverListAccessible::selectRow(int row)
{
    if (row < 0 || row >= list()->count())
        return false;
    list()->selectionModel()->select(list()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    return true;
}

// A chosen river is never taken away, only replaced by another.
bool RiverListAccessible::unselectRow(int)
{
    return false;
}

// The rows are filled once, at start; should that ever change, the rows'
// identities are made anew rather than pointing at other rivers.
void RiverListAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    forgetRows();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
bool RiverListAccessible::isSelected(QAccessibleInterface *childItem) const
{
    const int row = indexOfChild(childItem);
    return row >= 0 && isRowSelected(row);
}

bool RiverListAccessible::select(QAccessibleInterface *childItem)
{
    return selectRow(indexOfChild(childItem));
}

bool RiverListAccessible::unselect(QAccessibleInterface *)
{
    return false;
}
#endif

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
QList<QAccessible::Attribute> RiverListAccessible::attributeKeys() const
{
    return {QAccessible::Attribute::Custom};
}

QVariant RiverListAccessible::attributeValue(QAccessible::Attribute key) const
{
    if (key != QAccessible::Attribute::Custom)
        return {};
    return QVariant::fromValue(QHash<QString, QString>{{QStringLiteral("setsize"), QString::number(list()->count())}});
}
#endif
