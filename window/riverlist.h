// The list of rivers a pupil chooses from, by mouse or keyboard. Once a
// river is chosen the list never empties again: single selection in Qt would
// otherwise let a Ctrl+click or a stray release take the choice away.
#pragma once

#include <QListWidget>

class RiverList : public QListWidget {
    Q_OBJECT

public:
    explicit RiverList(QWidget *parent = nullptr);

    // The chosen river's position, or -1 before the first choice.
    int chosenRow() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};
