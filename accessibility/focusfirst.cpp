#include "focusfirst.h"

#include <QWidget>

#include <utility>

namespace {

FocusFirst *active = nullptr;

// A copy of an event of a kind that says what changed, to be told later
// about the same object, the event's iface; nullptr for any other kind,
// which is told at once.
std::unique_ptr<QAccessibleEvent> copyOf(QAccessibleEvent *event, QAccessibleInterface *iface)
{
    switch (event->type()) {
    case QAccessible::StateChanged:
        return std::make_unique<QAccessibleStateChangeEvent>(
            iface, static_cast<QAccessibleStateChangeEvent *>(event)->changedStates());
    case QAccessible::ValueChanged:
        return std::make_unique<QAccessibleValueChangeEvent>(
            iface, static_cast<QAccessibleValueChangeEvent *>(event)->value());
    case QAccessible::TextCaretMoved:
        return std::make_unique<QAccessibleTextCursorEvent>(
            iface, static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        return std::make_unique<QAccessibleTextInsertEvent>(iface, inserted->changePosition(),
                                                            inserted->textInserted());
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        return std::make_unique<QAccessibleTextRemoveEvent>(iface, removed->changePosition(),
                                                            removed->textRemoved());
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        return std::make_unique<QAccessibleTextUpdateEvent>(iface, updated->changePosition(),
                                                            updated->textRemoved(), updated->textInserted());
    }
    case QAccessible::TextSelectionChanged: {
        const auto *selected = static_cast<QAccessibleTextSelectionEvent *>(event);
        return std::make_unique<QAccessibleTextSelectionEvent>(iface, selected->selectionStart(),
                                                               selected->selectionEnd());
    }
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        return std::make_unique<QAccessibleEvent>(iface, event->type());
    default:
        return nullptr;
    }
}

} // namespace

FocusFirst::FocusFirst(QWidget *list, QObject *parent)
    : QObject(parent), list(list)
{
    list->installEventFilter(this);
}

FocusFirst::~FocusFirst()
{
    if (active == this) {
        QAccessible::installUpdateHandler(previous);
        active = nullptr;
    }
}

bool FocusFirst::eventFilter(QObject *watched, QEvent *event)
{
    // Only one list holds at a time, as the keys go to one list.
    if (watched == list && event->type() == QEvent::KeyPress && !active && QAccessible::isActive()) {
        active = this;
        previous = QAccessible::installUpdateHandler(&FocusFirst::update);
        // Posted before anything the key posts, such as what the announcer
        // says of it: that comes after what the key changed.
        QMetaObject::invokeMethod(this, &FocusFirst::release, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FocusFirst::update(QAccessibleEvent *event)
{
    FocusFirst *self = active;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface && !self->aboutTheList(iface)) {
        if (std::unique_ptr<QAccessibleEvent> copy = copyOf(event, iface)) {
            self->held.push_back({QAccessible::uniqueId(iface), std::move(copy)});
            return;
        }
        // Any other kind, told in its place after what is held.
        for (const Held &earlier : std::exchange(self->held, {}))
            if (QAccessible::accessibleInterface(earlier.about))
                handOn(self->previous, earlier.event.get());
    }
    handOn(self->previous, event);
}

// The list itself, or a river's row, which has no object of its own.
bool FocusFirst::aboutTheList(QAccessibleInterface *iface) const
{
    if (iface->object() == list)
        return true;
    QAccessibleInterface *parent = iface->object() ? nullptr : iface->parent();
    return parent && parent->object() == list;
}

// With no handler before, Qt hands the event to the platform's bridge. Qt
// asks a table to follow a change of its rows before it hands that on, so
// the river list hears of such a change twice while a handler passes it
// on, and only makes its rows anew.
void handOn(QAccessible::UpdateHandler previous, QAccessibleEvent *event)
{
    if (previous) {
        previous(event);
        return;
    }
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

void FocusFirst::release()
{
    if (active != this)
        return;
    active = nullptr;
    QAccessible::installUpdateHandler(previous);
    // Only what still stands is told of: Qt forgets the interface of an
    // object as the object goes.
    for (const Held &event : std::exchange(held, {}))
        if (QAccessible::accessibleInterface(event.about))
            QAccessible::updateAccessibility(event.event.get());
}
