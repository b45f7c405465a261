// Says each choice aloud to a screen reader user, without moving the focus.
//
// A choice rewrites the report area, but a screen reader such as Orca reads
// a text change only in the control that has the keyboard focus, and the
// focus is then on a continent or in the river list. So the announcer
// presents what the choice led to as a notification: a widget that draws
// nothing and takes no focus, which assistive technology sees as an object
// with the Notification role, named by the announcement, that shows up for
// each one. Orca speaks such an object as it appears, and cuts short
// whatever it was still saying, so a later choice replaces an announcement
// rather than queueing behind it.
//
// A continent choice is announced as the continent and the report's rivers,
// "Европа. Реки: Березина, Волга, …, Шелда."; a river choice puts the river
// first, "Урал, Европа. Реки: …". The rivers and their heading are read from
// the report as the controller wrote it, the names from the controls.
//
// The announcer also keeps the river list's description naming the selected
// river, so that tabbing into the list says which river is chosen.
#pragma once

#include <QWidget>

class QGroupBox;
class QListWidget;
class QPlainTextEdit;

class Announcer : public QWidget {
    Q_OBJECT

public:
    Announcer(QPlainTextEdit *report, QListWidget *rivers, QGroupBox *continents, QWidget *window);

    enum class Kind { Continent, River };

    // Held while the controller answers one click of the pupil's. If the
    // report was written meanwhile, the choice is announced as the outermost
    // Choice ends; Choices opened inside it, by the controller's own moves of
    // the other control, say nothing.
    class Choice {
    public:
        Choice(Announcer &announcer, Kind kind);
        ~Choice();
        Choice(const Choice &) = delete;
        Choice &operator=(const Choice &) = delete;

    private:
        Announcer &announcer;
        bool outermost;
    };

    // The last announcement, as a screen reader reads it.
    QString announcement() const { return spoken; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString compose(Kind kind) const;
    void present();
    void describeRiverList(Qt::FocusReason reason);

    QPlainTextEdit *report;
    QListWidget *rivers;
    QGroupBox *continents;
    QString describedRiver;  // what the list's description starts with
    QString spoken;
    QString pending;
    Kind kind = Kind::Continent;
    bool choosing = false;
    bool reportWritten = false;
};
