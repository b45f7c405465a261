// Tells a screen reader user what each choice led to, once, without moving
// the focus.
//
// The chosen continent and the chosen river describe the lesson: their
// accessible descriptions (from Qt 6.8 the river's text instead), worked
// out whenever a screen reader asks, give the continent's rivers. A keyboard choice moves the focus onto what it
// chose, and the screen reader reads its name, then that description. A
// choice that leaves the focus where it was is said aloud instead. Nothing
// here runs on a click while no screen reader listens.
//
// It follows the window's choices as a child of the window, and the
// window's accessible interfaces ask it for their descriptions: it is the
// one place the screen reader's side learns what to say.
#pragma once

#include "focus.h"

#include <QAccessible>
#include <QObject>
#include <QSet>
#include <QString>

class MainWindow;
class Notification;
class QButtonGroup;
class ReportArea;
class RiverList;

class Announcer : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit Announcer(MainWindow &window);
    ~Announcer() override;
    Announcer(const Announcer &) = delete;
    Announcer &operator=(const Announcer &) = delete;

    // The announcer of the window a control stands in, or nullptr.
    static const Announcer *of(const QWidget *control);

    // The descriptions a screen reader reads, from what is chosen now.
    QString continentDescription(int code) const;
    QString riverDescription(int row) const;
    QString riverListDescription() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Continent, River };

    void choosing(Kind chosen);
    void chosen();
    const QString &lesson() const;
    QString compose(Kind chosen) const;
    void describe();
    void describeReport();
    void accessibilityActiveChanged(bool active) override;
    static void tellCaret(QAccessibleEvent *event);
    void announceLater(const QString &text);
    void present();

    QWidget *window;
    ReportArea *report;
    RiverList *rivers;
    QButtonGroup *continents;
    FocusFollower follower;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    Notification *notification;
#endif
    QString pending;
    Kind kind = Kind::Continent;
    FocusFollower::Focus focusAtChoice;
    bool focusDescribed = false;  // the choice changed the focused control's description
    bool focusUnread = false;     // the focus moved in the event that made the choice
    // The continent and river whose descriptions a screen reader was last
    // told of, so that it is told when they change.
    int describedCode = -1;
    int describedRow = -1;
    // The continents and rivers whose descriptions a screen reader has read
    // since they last changed. Only those can it hold out of date, so only
    // those are told of a change: each event told is one more that a
    // screen reader takes, and asks about, before the focus that follows
    // the choice.
    mutable QSet<int> readCodes;
    mutable QSet<int> readRows;
    mutable int lessonCode = -1;
    mutable QString lessonText;
    // How deep in the window's choices it is: the outermost, as it ends,
    // tells what the click led to if the report was written meanwhile;
    // those the controller's own moves make inside it add nothing.
    int choices = 0;
    bool reportWritten = false;
};
