#include "announcer.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Said before the list's own description as the focus enters it, like the
// report's "Избран континент: ".
const QString selectedRiverText = QStringLiteral("Избрана река: %1. ");

// Qt 6.4 has no announcement event for assistive technology. What its AT-SPI
// bridge does give is the Notification role and a "showing" state change
// whenever a widget is shown, which is what Orca reads a notification on.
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
}

Announcer::Choice::~Choice()
{
    if (!outermost)
        return;
    announcer.choosing = false;
    if (!announcer.reportWritten)
        return;
    // Presented once the event that made the choice is handled: Qt moves the
    // screen reader's focus to a newly current river only after the choice,
    // and Orca cuts short what it is saying for each new focus.
    if (announcer.pending.isEmpty())
        QMetaObject::invokeMethod(&announcer, &Announcer::present, Qt::QueuedConnection);
    announcer.pending = announcer.compose(announcer.kind);
}

QString Announcer::compose(Kind chosen) const
{
    // The report: the continent's line, the rivers' heading, then a river a
    // line. Some names carry a trailing blank that is no use to a listener.
    const QStringList lines = report->toPlainText().split(u'\n');
    QStringList names;
    for (qsizetype line = 2; line < lines.size(); ++line)
        if (const QString name = lines[line].trimmed(); !name.isEmpty())
            names << name;

    QString continent;
    for (auto *button : continents->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (button->isChecked())
            continent = button->text();

    QString text = QStringLiteral("%1. %2 %3.")
                       .arg(continent, lines.value(1).trimmed(), names.join(QStringLiteral(", ")));
    if (chosen == Kind::River && !rivers->selectedItems().isEmpty())
        text.prepend(rivers->selectedItems().first()->text().trimmed() + QStringLiteral(", "));
    return text;
}

void Announcer::present()
{
    spoken = pending;
    pending.clear();
    // Hidden first, so that it shows up anew; the new name goes out before
    // it does, so that a screen reader holding the old one in its cache
    // reads the new one.
    hide();
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    show();
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rivers && event->type() == QEvent::FocusIn)
        describeRiverList(static_cast<QFocusEvent *>(event)->reason());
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
