// Tells a screen reader user what each choice led to, once, without moving
// the focus.
//
// What a choice led to is kept in the accessible description of the chosen
// controls: the chosen continent is described by its rivers, "Реки:
// Березина, Волга, …, Шелда.", and the chosen river by its continent and
// that continent's rivers, "Европа. Реки: …". A screen reader such as Orca
// reads a control's description right after its name whenever the focus
// lands on it, and again when asked where the pupil is. So a keyboard choice,
// which moves the focus onto what it chose, is heard as one sentence: the
// name, its state, then the lesson. For that the descriptions are written
// while the choice is made, before Qt tells the screen reader where the focus
// went. Only the chosen continent and the chosen river carry such a
// description, so none of them ever speaks of a choice no longer made.
//
// A choice that leaves the focus where it was (Space on the chosen
// continent, a click on the control that already has the focus) gives the
// screen reader no new focus to read, so the announcer says it aloud:
// "Европа. Реки: …", or for a river "Урал, Европа. Реки: …". Space on the
// chosen river says it again the same way. Where Qt has an announcement
// event for assistive technology it uses that; before it, it shows a
// notification, an object that draws nothing and takes no focus, which Orca
// reads as it appears. Orca stops whatever it was saying at the next key or
// click, so a later choice cuts an announcement short.
//
// The rivers and their heading are read from the report as the controller
// wrote it, the names from the controls.
//
// The announcer also keeps the river list's description naming the selected
// river as the focus enters the list, since Qt does not say which river is
// current there.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;

class Announcer : public QWidget {
    Q_OBJECT

public:
    Announcer(QPlainTextEdit *report, QListWidget *rivers, QGroupBox *continents, QWidget *window);

    enum class Kind { Continent, River };

    // Held while the controller answers one click of the pupil's. If the
    // report was written meanwhile, the choice is described as the outermost
    // Choice ends, and announced once the event that made it is handled if
    // it left the focus where it was; Choices opened inside it, by the
    // controller's own moves of the other control, add nothing.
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

signals:
    // Each announcement as it is made.
    void announced(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the keyboard focus is, down to the river list's current row: a
    // screen reader reads a control anew only when this changes.
    struct Focus {
        QWidget *widget = nullptr;
        int row = -1;
        bool operator==(const Focus &other) const { return widget == other.widget && row == other.row; }
    };
    Focus focus() const;

    QString lesson() const;
    QString chosenContinent() const;
    QString chosenRiver() const;
    QString compose(Kind kind) const;
    void describe();
    void describeRiver(int row, const QString &description);
    void announceLater(const QString &text);
    void present();
    void describeRiverList(Qt::FocusReason reason);

    QPlainTextEdit *report;
    QListWidget *rivers;
    QGroupBox *continents;
    QPointer<QAbstractButton> describedContinent;
    QPersistentModelIndex describedRiverRow;
    QString describedRiver;  // what the list's description starts with
    QString spoken;
    QString pending;
    Kind kind = Kind::Continent;
    Focus focusAtChoice;
    QString descriptionAtChoice;  // of the focused control, as the choice began
    int reportedRow = -1;  // the river Qt last told a screen reader has the focus
    bool choosing = false;
    bool reportWritten = false;
};
