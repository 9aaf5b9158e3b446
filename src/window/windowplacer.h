#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QEvent;
class QWidget;

// Opens a main window at its designed place wherever its screen holds it there, and otherwise
// moves it the least that brings it wholly on the screen. The frame the window manager adds is
// counted; its size is known only once the window has been framed, so the place is settled when
// the window is first exposed. Made once the window has its size; a child of the window.
class WindowPlacer : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacer(QWidget* window, QPoint designed);

    // Where a window whose frame would take `frame` at its designed place goes on a screen whose
    // free area is `area`: the designed place when the area holds it; otherwise the least move that
    // brings it on the area, the top edge (the title bar) and then the left one first when the
    // window is larger than the area.
    static QRect place(const QRect& frame, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the window by the rule, measuring its frame as it stands now.
    void settle();

    QWidget* window_;
    QPoint designed_;
    bool exposed_ = false;
};
