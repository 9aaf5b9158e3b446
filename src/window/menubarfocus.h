#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

// A command chosen on the menu bar runs while the bar may still hold the keyboard focus: navigated
// with the keyboard, or left holding it by a menu opened and closed with the mouse meanwhile. Left
// so, the bar would have it back after a box: no control would be focused, and a screen reader
// would hear of no focus at all when the box closed. The bar takes the focus when Alt starts its
// navigation, and which control had it is known only at that moment: this remembers it, and gives
// the focus back to it before a box.
class MenuBarFocus : public QObject {
    Q_OBJECT

public:
    // `fallback` takes the focus when the control that had it is gone from sight.
    explicit MenuBarFocus(QMenuBar& bar, QWidget& fallback);

    // If the bar holds the focus, gives it back to the control it took it from, or to the fallback
    // when that control is gone, hidden or disabled.
    void release();

private:
    QMenuBar& bar_;
    QWidget& fallback_;
    // The control that had the focus when the bar last took it.
    QPointer<QWidget> beforeMenu_;
};
