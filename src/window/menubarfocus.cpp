#include "menubarfocus.h"

#include <QApplication>
#include <QMenuBar>

MenuBarFocus::MenuBarFocus(QMenuBar& bar, QWidget& fallback) : bar_(bar), fallback_(fallback) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == &bar_ && old != nullptr && old != &bar_ && old->window() == bar_.window())
            beforeMenu_ = old;
    });
}

void MenuBarFocus::release() {
    if (!bar_.hasFocus())
        return;
    QWidget* back = beforeMenu_;
    if (back == nullptr || !back->isVisibleTo(bar_.window()) || !back->isEnabled())
        back = &fallback_;
    back->setFocus(Qt::MenuBarFocusReason);
}
