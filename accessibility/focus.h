// Where the keyboard focus is as a screen reader hears of it, down to the
// river list's current row: Qt reports the list, not a river in it, as the
// focus enters, and a river only once it becomes current in the focused
// list. A screen reader reads a control anew only when this changes.
#pragma once

#include <QObject>

class QWidget;
class RiverList;

class FocusFollower : public QObject {
    Q_OBJECT

public:
    explicit FocusFollower(RiverList *rivers, QObject *parent = nullptr);

    struct Focus {
        QWidget *widget = nullptr;
        int row = -1;
        bool operator==(const Focus &other) const = default;
    };
    Focus focus() const;

    // Whether Qt told the focus in the event being handled: a screen
    // reader reads what it lands on only once that event is handled, so
    // reads what the event went on to change there too.
    bool toldNow() const { return told; }

    // The river chosen as the focus last entered the list by the keyboard,
    // or -1: a click into the list chooses a river of its own.
    int enteredWithRow() const { return enteredWith; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RiverList *rivers;
    int reportedRow = -1;  // the river Qt last told a screen reader has the focus
    int enteredWith = -1;
    bool told = false;
    void tell();
};
