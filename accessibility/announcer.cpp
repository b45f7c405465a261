#include "announcer.h"

#include "catalogue/catalogue.h"
#include "window/continentbutton.h"
#include "window/mainwindow.h"
#include "window/reportarea.h"
#include "window/riverlist.h"
#include "window/utf8.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// The heading the report gives the rivers, as a listener hears it.
const QString riversHeading = QStringLiteral("Реки: ");

// Said before the list's own description as the focus enters it, like the
// report's "Избран континент: ".
const QString selectedRiverText = QStringLiteral("Избрана река: %1. ");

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

} // namespace

Announcer::Announcer(MainWindow &window)
    : QWidget(&window),
      report(window.findChild<ReportArea *>()),
      rivers(window.findChild<RiverList *>()),
      continents(window.findChild<QButtonGroup *>())
{
    setObjectName(QStringLiteral("announcer"));

    // Nothing to see, to click or to tab to: it exists for the screen reader.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();

    for (QAbstractButton *button : continents->buttons()) {
        const int code = continents->id(button);
        static_cast<ContinentButton *>(button)->describe = [this, code] { return continentDescription(code); };
    }
    rivers->describeRow = [this](int row) { return riverDescription(row); };
    rivers->describeList = [this] { return riverListDescription(); };

    connect(&window, &MainWindow::choosing, this, [this](MainWindow::Choice choice) {
        choosing(choice == MainWindow::Choice::River ? Kind::River : Kind::Continent);
    });
    connect(&window, &MainWindow::chosen, this, &Announcer::chosen);
    connect(report, &ReportArea::reportSet, this, [this] {
        if (choices > 0)
            reportWritten = true;
    });
    // Qt tells a screen reader that the focus is on a river as the river
    // becomes current in the focused list, after the choice it makes.
    connect(rivers->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (this->rivers->hasFocus())
                    reportedRow = current.row();
            });
    rivers->installEventFilter(this);
}

void Announcer::choosing(Kind chosen)
{
    if (choices++ > 0)
        return;
    reportWritten = false;
    kind = chosen;
    focusDescribed = false;
    if (QAccessible::isActive())
        focusAtChoice = focus();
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

Announcer::Focus Announcer::focus() const
{
    QWidget *widget = QApplication::focusWidget();
    return {widget, widget == rivers ? reportedRow : -1};
}

// The chosen continent's rivers, in the catalogue's order, without the
// trailing blank some names carry. Built once for each choice of continent,
// and only once a screen reader asks.
const QString &Announcer::lesson() const
{
    const int code = continents->checkedId();
    if (code != lessonCode) {
        lessonCode = code;
        QStringList names;
        for (const auto &river : catalogue::rivers)
            if (code >= 0 && catalogue::parseLeadingNumber(river.code) == code)
                names << fromUtf8(river.name).trimmed();
        lessonText = code < 0 ? QString() : riversHeading + names.join(QStringLiteral(", ")) + u'.';
    }
    return lessonText;
}

QString Announcer::continentDescription(int code) const
{
    return code >= 0 && code == continents->checkedId() ? lesson() : QString();
}

// The chosen continent's name, then its rivers: what a chosen river speaks
// of, and what an announcement ends with.
QString Announcer::chosenLesson() const
{
    const int code = continents->checkedId();
    return (code < 0 ? QString() : continents->button(code)->text()) + QStringLiteral(". ") + lesson();
}

QString Announcer::riverDescription(int row) const
{
    if (row < 0 || row != rivers->chosenRow() || continents->checkedId() < 0)
        return {};
    return chosenLesson();
}

// Qt 6.4 tells a screen reader neither which river is selected nor which is
// current as the focus enters the list, so Orca names only the list. It does
// read the list's description there, which names the river chosen as the
// focus entered: a change while the list has the focus would be read out
// again beside the announcement. A click chooses a river of its own, so
// then the description names none.
QString Announcer::riverListDescription() const
{
    const QString base = rivers->accessibleDescription();
    if (enteredWithRow < 0)
        return base;
    return selectedRiverText.arg(rivers->item(enteredWithRow)->text().trimmed()) + base;
}

QString Announcer::compose(Kind chosen) const
{
    const int row = rivers->chosenRow();
    if (chosen == Kind::River && row >= 0)
        return rivers->item(row)->text().trimmed() + QStringLiteral(", ") + chosenLesson();
    return chosenLesson();
}

// A screen reader keeps a description it has read until told it changed:
// the continent and the river chosen before fall silent, the new ones speak.
void Announcer::describe()
{
    const int code = continents->checkedId();
    const int row = code < 0 ? -1 : rivers->chosenRow();
    const auto tell = [this](QAccessibleInterface *iface) {
        if (tellDescriptionChanged(iface))
            focusDescribed = true;
    };
    if (code != describedCode) {
        if (describedCode >= 0)
            tell(QAccessible::queryAccessibleInterface(continents->button(describedCode)));
        if (code >= 0)
            tell(QAccessible::queryAccessibleInterface(continents->button(code)));
    }
    if (row != describedRow || code != describedCode) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rivers);
        if (describedRow >= 0 && describedRow != row)
            tell(list->child(describedRow));
        if (row >= 0)
            tell(list->child(row));
    }
    describedCode = code;
    describedRow = row;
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
    if (!(focus() == focusAtChoice))
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 a screen reader reads the focused control's description
    // anew when told it changed.
    if (focusDescribed)
        return;
    spoken = text;
    QAccessibleAnnouncementEvent announcement(window(), spoken);
    QAccessible::updateAccessibility(&announcement);
    emit announced(spoken);
#else
    // Before Qt 6.8 there is no announcement event: the announcer is a
    // notification, which Orca reads as it shows. Hidden first, so that it
    // shows up anew; the new name goes out before it does, so that a screen
    // reader holding the old one in its cache reads the new one.
    spoken = text;
    hide();
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    show();
    emit announced(spoken);
#endif
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rivers && event->type() == QEvent::FocusIn) {
        // As the focus enters, Qt reports the list, not a river in it.
        reportedRow = -1;
        enteredWithRow =
            static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason ? -1 : rivers->chosenRow();
    }
    // Space on the chosen river chooses nothing new; it asks again what
    // the choice led to, as Space on the chosen continent does.
    if (watched == rivers && event->type() == QEvent::KeyPress && QAccessible::isActive()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QListWidgetItem *current = rivers->currentItem();
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier) && current
            && current->isSelected()) {
            focusAtChoice = focus();
            focusDescribed = false;
            announceLater(compose(Kind::River));
        }
    }
    return QWidget::eventFilter(watched, event);
}
