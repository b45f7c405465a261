#include "announcer.h"

#include "focusfirst.h"
#include "words.h"
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include "notification.h"
#endif

#include "window/mainwindow.h"
#include "window/reportarea.h"
#include "window/riverlist.h"
#include "window/utf8.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>

namespace {

// What has the keyboard focus, down to the river the list marks as current:
// what a screen reader reads the description of.
QAccessibleInterface *focusedInterface()
{
    QWidget *widget = QApplication::focusWidget();
    QAccessibleInterface *focused = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (QAccessibleInterface *child = focused ? focused->focusChild() : nullptr)
        return child;
    return focused;
}

// Tells a screen reader that a description changed; true if it was that of
// the focused control, which a screen reader from Qt 6.8 on reads anew.
bool tellDescriptionChanged(QAccessibleInterface *iface)
{
    if (!iface)
        return false;
    QAccessibleEvent changed(iface, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    return iface == focusedInterface();
}

// The announcer whose report area's caret is told only while it has the
// focus or no choice is being made, and whoever handled Qt's events before.
const Announcer *caretTeller = nullptr;
QAccessible::UpdateHandler beforeCaretTeller = nullptr;

} // namespace

// A choice rewrites the report area, which puts its caret back at the start;
// Qt tells a screen reader of that move wherever the focus is. A screen
// reader follows only the focused control's caret, but one started after
// the program still holds the report area focused, as it was when it
// started, since Qt's bridge never told it of the focus leaving: Orca 48
// then read the new report's first line and description aloud at the first
// choice, and a magnifier following the caret would jump to the report.
// The caret of a report area without the focus is not told while a choice
// rewrites it; any other move is.
void Announcer::tellCaret(QAccessibleEvent *event)
{
    const Announcer *self = caretTeller;
    if (self && self->choices > 0 && event->type() == QAccessible::TextCaretMoved
        && event->object() == self->report && !self->report->hasFocus())
        return;
    handOn(beforeCaretTeller, event);
}

Announcer::Announcer(MainWindow &window)
    : QObject(&window),
      window(&window),
      report(window.findChild<ReportArea *>()),
      rivers(window.findChild<RiverList *>()),
      continents(window.findChild<QButtonGroup *>()),
      follower(rivers)
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
      ,
      notification(new Notification(&window))
#endif
{
    setObjectName(QStringLiteral("announcer"));
    connect(&window, &MainWindow::choosing, this, [this](MainWindow::Choice choice) {
        choosing(choice == MainWindow::Choice::River ? Kind::River : Kind::Continent);
    });
    connect(&window, &MainWindow::chosen, this, &Announcer::chosen);
    connect(report, &ReportArea::reportSet, this, [this] {
        if (QAccessible::isActive())
            describeReport();
        if (choices > 0)
            reportWritten = true;
    });
    rivers->installEventFilter(this);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Its filter, installed last, sees a key first: what the key changed is
    // told before what is said of it. Orca 48 and later, which come with
    // Qt 6.8 and later, take a focus event first themselves. Register of
    // workarounds (docs/workarounds.md): "The focus first, for Orca 43".
    new FocusFirst(rivers, this);
#endif
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        describeReport();
    if (!caretTeller) {
        caretTeller = this;
        beforeCaretTeller = QAccessible::installUpdateHandler(&Announcer::tellCaret);
    }
}

Announcer::~Announcer()
{
    QAccessible::removeActivationObserver(this);
    if (caretTeller == this) {
        QAccessible::installUpdateHandler(beforeCaretTeller);
        caretTeller = nullptr;
    }
}

const Announcer *Announcer::of(const QWidget *control)
{
    return control ? control->window()->findChild<const Announcer *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void Announcer::choosing(Kind chosen)
{
    if (choices++ > 0)
        return;
    reportWritten = false;
    kind = chosen;
    focusDescribed = false;
    if (QAccessible::isActive()) {
        focusAtChoice = follower.focus();
        focusUnread = follower.toldNow();
    }
}

void Announcer::chosen()
{
    if (--choices > 0)
        return;
    if (!reportWritten || !QAccessible::isActive())
        return;
    // Told now, before Qt reports the focus on a continent or river the
    // keys moved it to: a screen reader then reads the lesson along with it.
    describe();
    announceLater(compose(kind));
}

// The chosen continent's rivers, built once for each choice of continent,
// and only once a screen reader asks.
const QString &Announcer::lesson() const
{
    const int code = continents->checkedId();
    if (code != lessonCode) {
        lessonCode = code;
        lessonText = fromUtf8(words::lesson(code));
    }
    return lessonText;
}

QString Announcer::continentDescription(int code) const
{
    readCodes.insert(code);
    return code >= 0 && code == continents->checkedId() ? lesson() : QString();
}

QString Announcer::riverDescription(int row) const
{
    readRows.insert(row);
    const int code = continents->checkedId();
    if (row < 0 || row != rivers->chosenRow() || code < 0)
        return {};
    return fromUtf8(words::continentChoice(code));
}

// Qt 6.4 tells a screen reader neither which river is selected nor which is
// current as the focus enters the list, so Orca names only the list. It does
// read the list's description there, which names the river chosen as the
// focus entered: a change while the list has the focus would be read out
// again beside the announcement. A click chooses a river of its own, so
// then the description names none.
QString Announcer::riverListDescription() const
{
    return fromUtf8(words::selectedRiver(follower.enteredWithRow())) + rivers->accessibleDescription();
}

QString Announcer::compose(Kind chosen) const
{
    const int code = continents->checkedId();
    const int row = rivers->chosenRow();
    if (chosen == Kind::River && row >= 0)
        return fromUtf8(words::riverChoice(row, code));
    return fromUtf8(words::continentChoice(code));
}

// A screen reader keeps a description it has read until told it changed:
// the continent and the river chosen before fall silent, the new ones speak.
void Announcer::describe()
{
    const int code = continents->checkedId();
    const int row = code < 0 ? -1 : rivers->chosenRow();
    // A screen reader can hold out of date only a description it has read,
    // and the focused control's, which it may be about to read: a river
    // clicked takes the focus before it is chosen, and the screen reader
    // reads it only once it gets there.
    const auto tell = [this](QAccessibleInterface *iface, bool read) {
        if (!iface || (!read && iface != focusedInterface()))
            return;
        if (tellDescriptionChanged(iface))
            focusDescribed = true;
    };
    if (code != describedCode) {
        if (describedCode >= 0)
            tell(QAccessible::queryAccessibleInterface(continents->button(describedCode)),
                 readCodes.remove(describedCode));
        if (code >= 0)
            tell(QAccessible::queryAccessibleInterface(continents->button(code)), readCodes.remove(code));
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 a river's lesson is in its text, which a screen reader
    // reads afresh whenever it reads the river; its description is empty.
    if (row != describedRow || code != describedCode) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rivers);
        if (describedRow >= 0 && describedRow != row)
            tell(list->child(describedRow), readRows.remove(describedRow));
        if (row >= 0)
            tell(list->child(row), readRows.remove(row));
    }
#endif
    describedCode = code;
    describedRow = row;
}

// Qt's own interface for the report area reads the widget's description,
// which follows what the area shows: the statement's before the first
// choice, a report's after it. It is kept true only while a screen reader
// listens, and brought up to date as one starts: a click costs nothing for
// it otherwise.
void Announcer::describeReport()
{
    const bool afterChoice = continents->checkedId() >= 0;
    const QString description = fromUtf8(afterChoice ? words::reportDescription : words::statementDescription);
    // Setting it tells a screen reader it changed, so only when it does.
    if (report->accessibleDescription() != description)
        report->setAccessibleDescription(description);
}

void Announcer::accessibilityActiveChanged(bool active)
{
    if (active)
        describeReport();
}

// Said once the event that made the choice is handled: Qt may still move
// the screen reader's focus until then. A later choice before that replaces
// the earlier one.
void Announcer::announceLater(const QString &text)
{
    if (pending.isEmpty())
        QMetaObject::invokeMethod(this, &Announcer::present, Qt::QueuedConnection);
    pending = text;
}

void Announcer::present()
{
    const QString text = pending;
    pending.clear();
    // Where the focus moved, the screen reader reads the chosen control
    // anew, its name and then the lesson in its description.
    if (!(follower.focus() == focusAtChoice))
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 a screen reader reads the focused control's description
    // anew when told it changed, and a river it landed on in the very
    // event that chose it, its text with the lesson, once that is handled.
    if (focusDescribed || focusUnread)
        return;
    QAccessibleAnnouncementEvent announcement(window, text);
    QAccessible::updateAccessibility(&announcement);
#else
    notification->say(text);
#endif
}

// Space on the chosen river chooses nothing new; it asks again what the
// choice led to, as Space on the chosen continent does.
bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rivers && event->type() == QEvent::KeyPress && QAccessible::isActive()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QListWidgetItem *current = rivers->currentItem();
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier) && current
            && current->isSelected()) {
            focusAtChoice = follower.focus();
            focusDescribed = false;
            focusUnread = false;
            announceLater(compose(Kind::River));
        }
    }
    return QObject::eventFilter(watched, event);
}
