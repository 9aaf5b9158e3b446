#include "formcentring.h"

#include <QEvent>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

FormCentring::FormCentring(QScrollArea& scroll, QSize designed)
    : QObject(&scroll), scroll_(scroll), designed_(designed) {
    // A form smaller than the area stands in its middle; in a form that grows with the area, or is
    // larger than it, the alignment changes nothing.
    scroll_.setAlignment(Qt::AlignCenter);
    // The margins round a centred form take its colour, so that the screen reads as one form.
    if (QWidget* form = scroll_.widget()) {
        scroll_.viewport()->setBackgroundRole(form->backgroundRole());
        scroll_.viewport()->setAutoFillBackground(true);
    }
    scroll_.installEventFilter(this);
    follow();
}

// Seen before the area lays itself out for its new size, so that it does so in the right manner.
bool FormCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &scroll_ && event->type() == QEvent::Resize)
        follow();
    return false;
}

void FormCentring::follow() {
    QWidget* form = scroll_.widget();
    if (form == nullptr)
        return;
    // The room without scroll bars: a centred form never needs them.
    const QSize room = scroll_.maximumViewportSize();
    const bool centre = room.width() > designed_.width() && room.height() > designed_.height();
    if (centre == centred_)
        return;
    centred_ = centre;
    // Centred, the form no longer grows with the window: it keeps its size and the area places it.
    scroll_.setWidgetResizable(!centre);
    if (centre)
        form->resize(designed_);
}
