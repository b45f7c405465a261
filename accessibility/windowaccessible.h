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

private:
    QWidgetList shownChildren() const;
};
