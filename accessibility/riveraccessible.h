// What a screen reader is told of the river list and each river in it,
// through Qt's public accessibility API: what Qt's own list interface gives
// (names, states, selection, actions, the table queries), what choosing
// each river led to (in its text, and before Qt 6.8 its description too)
// asked for only when a screen reader reads it, and from Qt 6.8 each
// river's place among all eighty. Orca 47 and later count only the
// rows that show unless a row gives its place and the list's size.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class RiverList;

class RiverListAccessible : public QAccessibleWidget,
                            public QAccessibleTableInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    ,
                            public QAccessibleSelectionInterface
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                            public QAccessibleAttributesInterface
#endif
{
public:
    explicit RiverListAccessible(RiverList *list);
    ~RiverListAccessible() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    // The children are the rows, child i being row i: the index Qt's list
    // view names in its focus and selection events.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface: one column, a row for each river.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    int selectedItemCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedItems() const override { return selectedCells(); }
    bool isSelected(QAccessibleInterface *childItem) const override;
    bool select(QAccessibleInterface *childItem) override;
    bool unselect(QAccessibleInterface *childItem) override;
    bool selectAll() override { return false; }
    bool clear() override { return false; }
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override;
    QVariant attributeValue(QAccessible::Attribute key) const override;
#endif

    RiverList *list() const;

private:
    void forgetRows();

    // Each row's interface, made when first asked for and kept until the
    // list's own goes: a screen reader knows a row by its identity.
    mutable QHash<int, QAccessible::Id> rows;
};
