#include "formcentring.h"

#include <QPalette>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

void FormCentring::apply(QScrollArea& scroll, const QSize& designed) {
    QWidget* form = scroll.widget();
    if (form == nullptr)
        return;
    // The form no longer grows with the window: it keeps its size and the area places it.
    scroll.setWidgetResizable(false);
    form->resize(designed);
    scroll.setAlignment(Qt::AlignCenter);
    // The margins round the form take its colour, so that the screen reads as one form.
    scroll.viewport()->setBackgroundRole(form->backgroundRole());
    scroll.viewport()->setAutoFillBackground(true);
}
