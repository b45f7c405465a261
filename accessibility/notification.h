// How the announcer speaks before Qt 6.8, which has no announcement event:
// a notification, which Orca reads as it shows, and which Orca 43 opens
// with its role word. Used only with a Qt older than 6.8: the linker leaves
// it out of a program built with a later one. Register of workarounds
// (docs/workarounds.md): "An announcement before Qt 6.8".
//
// The text stands in a label inside a notification with no name: Orca 43
// puts on braille only the labels inside a notification, and none whose
// text the notification's name already holds.
#pragma once

#include <QWidget>

class QAccessibleInterface;
class QLabel;

class Notification : public QWidget {
    Q_OBJECT

public:
    // A child of the window that takes no room, no focus and no click: it
    // exists for the screen reader.
    explicit Notification(QWidget *window);

    // Shows the text as a notification that a screen reader reads out.
    void say(const QString &text);

private:
    QLabel *shown;
};

// The notification's interface for assistive technology, or nullptr for any
// other object: the accessibility factory asks here.
QAccessibleInterface *notificationInterface(QObject *object);
