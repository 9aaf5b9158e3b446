#include "windowplacer.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

WindowPlacer::WindowPlacer(QWidget* window, QPoint designed)
    : QObject(window), window_(window), designed_(designed) {
    window_->move(designed_);
    // Placed as if it had no frame, so that on a small screen it never opens far from where it
    // ends up; corrected once framed.
    settle();
    window_->installEventFilter(this);
}

QRect WindowPlacer::place(const QRect& frame, const QRect& area) {
    if (area.contains(frame))
        return frame;
    QRect placed = frame;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show && !exposed_) {
        // The native window exists now, yet is not mapped: no frame is known. A move between
        // here and the mapping was seen to land elsewhere under openbox (the frame 20 pixels too
        // high, and a later move lost), so the window waits to be exposed.
        if (QWindow* handle = window_->windowHandle())
            handle->installEventFilter(this);
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose && !exposed_ &&
               window_->windowHandle()->isExposed()) {
        // Mapped, hence framed: the frame's size is the window manager's own.
        exposed_ = true;
        window_->windowHandle()->removeEventFilter(this);
        settle();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::settle() {
    const QScreen* screen = window_->screen();
    if (screen == nullptr)
        return;
    const QRect frame(designed_, window_->frameGeometry().size());
    const QPoint to = place(frame, screen->availableGeometry()).topLeft();
    if (window_->pos() != to)
        window_->move(to);
}
