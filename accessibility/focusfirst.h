// Puts the focus first in what a screen reader hears of a key pressed in
// the river list. A key there moves the focus to a river and, by choosing
// it, checks its continent and rewrites the report; Qt tells the focus
// last, after a dozen events of what the choice changed. Orca 43 takes
// events strictly in the order they come, so the pupil waited for all of
// those before hearing the river. While the list handles a key, what is
// told of anything outside the list is held back, and told, in its order,
// once the key is handled. What is told of the list and its rows goes at
// once, in Qt's own order. Orca 48 and later take a focus event first
// themselves, so the announcer makes one only with a Qt before 6.8.
#pragma once

#include <QAccessible>
#include <QObject>

#include <memory>
#include <vector>

class QWidget;

// Hands a Qt accessibility event on to previous, the update handler
// installed before the caller's, or to the platform's bridge where there
// was none, leaving installed whichever handler is.
void handOn(QAccessible::UpdateHandler previous, QAccessibleEvent *event);

class FocusFirst : public QObject {
public:
    explicit FocusFirst(QWidget *list, QObject *parent = nullptr);
    ~FocusFirst() override;
    FocusFirst(const FocusFirst &) = delete;
    FocusFirst &operator=(const FocusFirst &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void update(QAccessibleEvent *event);
    bool aboutTheList(QAccessibleInterface *iface) const;
    void release();

    QWidget *list;
    // Whoever handled Qt's events before this, restored as the key is done.
    QAccessible::UpdateHandler previous = nullptr;
    struct Held {
        QAccessible::Id about;
        std::unique_ptr<QAccessibleEvent> event;
    };
    std::vector<Held> held;
};
