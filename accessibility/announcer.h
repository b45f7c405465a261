// Tells a screen reader user what each choice led to, once, without moving
// the focus.
//
// The chosen continent and the chosen river describe the lesson: their
// accessible descriptions, worked out whenever a screen reader asks, give
// the continent's rivers. A keyboard choice moves the focus onto what it
// chose, and the screen reader reads its name, then that description. A
// choice that leaves the focus where it was is said aloud instead. Nothing
// here runs on a click while no screen reader listens.
#pragma once

#include <QPointer>
#include <QWidget>

class MainWindow;
class QButtonGroup;
class ReportArea;
class RiverList;

class Announcer : public QWidget {
    Q_OBJECT

public:
    // Follows the window's choices, as a child of it, until it is destroyed.
    explicit Announcer(MainWindow &window);

    enum class Kind { Continent, River };

    // The descriptions a screen reader reads, from what is chosen now.
    QString continentDescription(int code) const;
    QString riverDescription(int row) const;
    QString riverListDescription() const;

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

    const QString &lesson() const;
    QString chosenLesson() const;
    QString compose(Kind kind) const;
    void choosing(Kind chosen);
    void chosen();
    void describe();
    void announceLater(const QString &text);
    void present();

    ReportArea *report;
    RiverList *rivers;
    QButtonGroup *continents;
    QString spoken;
    QString pending;
    Kind kind = Kind::Continent;
    Focus focusAtChoice;
    bool focusDescribed = false;  // the choice changed the focused control's description
    int reportedRow = -1;  // the river Qt last told a screen reader has the focus
    int enteredWithRow = -1;  // the chosen river as the focus last entered the list
    // The continent and river whose descriptions a screen reader was last
    // told of, so that it is told when they change.
    int describedCode = -1;
    int describedRow = -1;
    mutable int lessonCode = -1;
    mutable QString lessonText;
    // How deep in the window's choices it is: the outermost, as it ends,
    // tells what the click led to if the report was written meanwhile;
    // those the controller's own moves make inside it add nothing.
    int choices = 0;
    bool reportWritten = false;
};
