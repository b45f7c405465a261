// What assistive technology reads as the window's children: what the window
// shows. That leaves out the code list, a column of digits kept for the
// controller and never shown, and the focus ring.
#pragma once

#include <QAccessibleWidget>

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // Makes Qt build this interface for every window of the given class.
    template <typename Window>
    static void installFor()
    {
        // Once, and before anything asks for such a window's interface, or Qt
        // keeps its default one.
        static const bool installed = (QAccessible::installFactory([](const QString &, QObject *object)
                                                                       -> QAccessibleInterface * {
                                           if (auto *window = qobject_cast<Window *>(object))
                                               return new WindowAccessible(window);
                                           return nullptr;
                                       }),
                                       true);
        Q_UNUSED(installed);
    }

private:
    QWidgetList shownChildren() const;
};
