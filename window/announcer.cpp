#include "announcer.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Said before the list's own description as the focus enters it, like the
// report's "Избран континент: ".
const QString selectedRiverText = QStringLiteral("Избрана река: %1. ");

// What Qt before 6.8 offers to say something that has no focus of its own:
// the Notification role, and a "showing" state change whenever a widget is
// shown, which is what Orca reads a notification on.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcer *>(widget())->announcement();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleAnnouncer(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new AnnouncementAccessible(announcer);
    return nullptr;
}

// The description of whatever has the keyboard focus, down to the river the
// list marks as current: what a screen reader reads after its name.
QString focusedDescription()
{
    QWidget *widget = QApplication::focusWidget();
    QAccessibleInterface *focused = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!focused)
        return {};
    if (QAccessibleInterface *child = focused->focusChild())
        focused = child;
    return focused->text(QAccessible::Description);
}

} // namespace

Announcer::Announcer(QPlainTextEdit *report, QListWidget *rivers, QGroupBox *continents,
                     QWidget *window)
    : report(report), rivers(rivers), continents(continents)
{
    // Qt keeps the first interface it makes for an object, so the factory
    // must be there before this widget has a parent to be found through.
    static const bool accessibleAnnouncerInstalled =
        (QAccessible::installFactory(accessibleAnnouncer), true);
    Q_UNUSED(accessibleAnnouncerInstalled);
    setParent(window);
    setObjectName(QStringLiteral("announcer"));

    // Nothing to see, to click or to tab to: it exists for the screen reader.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();

    connect(report, &QPlainTextEdit::textChanged, this, [this] {
        if (choosing)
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

Announcer::Choice::Choice(Announcer &announcer, Kind kind)
    : announcer(announcer), outermost(!announcer.choosing)
{
    if (!outermost)
        return;
    announcer.choosing = true;
    announcer.reportWritten = false;
    announcer.kind = kind;
    announcer.focusAtChoice = announcer.focus();
    announcer.descriptionAtChoice = focusedDescription();
}

Announcer::Choice::~Choice()
{
    if (!outermost)
        return;
    announcer.choosing = false;
    if (!announcer.reportWritten)
        return;
    // Described now, before Qt reports the focus on a continent or river the
    // keys moved it to: a screen reader then reads the lesson along with it.
    announcer.describe();
    announcer.announceLater(announcer.compose(announcer.kind));
}

Announcer::Focus Announcer::focus() const
{
    QWidget *widget = QApplication::focusWidget();
    return {widget, widget == rivers ? reportedRow : -1};
}

// The report: the continent's line, the rivers' heading, then a river a
// line. Some names carry a trailing blank that is no use to a listener.
QString Announcer::lesson() const
{
    const QStringList lines = report->toPlainText().split(u'\n');
    QStringList names;
    for (qsizetype line = 2; line < lines.size(); ++line)
        if (const QString name = lines[line].trimmed(); !name.isEmpty())
            names << name;
    return QStringLiteral("%1 %2.").arg(lines.value(1).trimmed(), names.join(QStringLiteral(", ")));
}

QString Announcer::chosenContinent() const
{
    for (auto *button : continents->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (button->isChecked())
            return button->text();
    return {};
}

QString Announcer::chosenRiver() const
{
    const QList<QListWidgetItem *> selected = rivers->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text().trimmed();
}

QString Announcer::compose(Kind chosen) const
{
    const QString text = chosenContinent() + QStringLiteral(". ") + lesson();
    if (chosen == Kind::River && !chosenRiver().isEmpty())
        return chosenRiver() + QStringLiteral(", ") + text;
    return text;
}

// Only the chosen continent and the chosen river speak of the lesson; the
// ones chosen before fall silent again.
void Announcer::describe()
{
    QAbstractButton *continent = nullptr;
    for (auto *button : continents->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (button->isChecked())
            continent = button;
    if (describedContinent && describedContinent != continent)
        describedContinent->setAccessibleDescription({});
    describedContinent = continent;
    if (continent && continent->accessibleDescription() != lesson())
        continent->setAccessibleDescription(lesson());

    const QList<QListWidgetItem *> selected = rivers->selectedItems();
    const int row = selected.isEmpty() ? -1 : rivers->row(selected.first());
    if (describedRiverRow.isValid() && describedRiverRow.row() != row)
        describeRiver(describedRiverRow.row(), {});
    describedRiverRow = row < 0 ? QPersistentModelIndex() : QPersistentModelIndex(rivers->model()->index(row, 0));
    if (row >= 0 && continent)
        describeRiver(row, chosenContinent() + QStringLiteral(". ") + lesson());
}

// Qt tells assistive technology nothing when an item's data changes, so the
// river's new description is reported here; a screen reader keeps the old
// one otherwise.
void Announcer::describeRiver(int row, const QString &description)
{
    QListWidgetItem *item = rivers->item(row);
    if (item->data(Qt::AccessibleDescriptionRole).toString() == description)
        return;
    item->setData(Qt::AccessibleDescriptionRole, description.isEmpty() ? QVariant() : QVariant(description));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rivers);
    if (QAccessibleInterface *cell = list && list->tableInterface() ? list->tableInterface()->cellAt(row, 0) : nullptr) {
        QAccessibleEvent changed(cell, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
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
    // From Qt 6.8 a screen reader is also told when the focused control's
    // description changes, and reads the new one.
    if (focusedDescription() != descriptionAtChoice)
        return;
    spoken = text;
    QAccessibleAnnouncementEvent announcement(window(), spoken);
    QAccessible::updateAccessibility(&announcement);
    emit announced(spoken);
#else
    spoken = text;
    // Hidden first, so that it shows up anew; the new name goes out before
    // it does, so that a screen reader holding the old one in its cache
    // reads the new one.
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
        describeRiverList(static_cast<QFocusEvent *>(event)->reason());
    }
    // Space on the chosen river chooses nothing new; it asks again what
    // the choice led to, as Space on the chosen continent does.
    if (watched == rivers && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QListWidgetItem *current = rivers->currentItem();
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier) && current
            && current->isSelected()) {
            focusAtChoice = focus();
            descriptionAtChoice = focusedDescription();
            announceLater(compose(Kind::River));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt 6.4 tells a screen reader neither which river is selected nor which is
// current as the focus enters the list, so Orca names only the list. It does
// read the list's description there: that names the selected river. It is
// brought up to date only as the focus enters, just before Qt reports the
// focus: a change while the list has the focus would be read out again
// beside the announcement. A click chooses a river of its own, so then the
// description names none.
void Announcer::describeRiverList(Qt::FocusReason reason)
{
    QString description = rivers->accessibleDescription();
    if (!describedRiver.isEmpty() && description.startsWith(describedRiver))
        description.remove(0, describedRiver.size());
    const QList<QListWidgetItem *> selected = rivers->selectedItems();
    describedRiver = selected.isEmpty() || reason == Qt::MouseFocusReason
                         ? QString()
                         : selectedRiverText.arg(selected.first()->text().trimmed());
    if (rivers->accessibleDescription() != describedRiver + description)
        rivers->setAccessibleDescription(describedRiver + description);
}
