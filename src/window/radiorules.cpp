#include "radiorules.h"

#include <QKeyEvent>
#include <QRadioButton>

RadioRules::RadioRules(QObject* parent) : QObject(parent) {}

void RadioRules::add(QRadioButton* radio) {
    radios_ << radio;
    follow(radio, radio->isChecked());
    connect(radio, &QRadioButton::toggled, this, [radio](bool checked) { follow(radio, checked); });
    radio->installEventFilter(this);
}

void RadioRules::follow(QRadioButton* radio, bool checked) {
    // An unchecked button still takes the focus from a mouse click, which also checks it.
    radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}

bool RadioRules::eventFilter(QObject* watched, QEvent* event) {
    auto* radio = qobject_cast<QRadioButton*>(watched);
    if (radio == nullptr)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Qt makes whichever button of an exclusive group takes the focus the group's tab stop,
        // and a right or middle click gives an unchecked button the focus without checking it:
        // once the focus has left it, the checked button is the tab stop again.
        for (QRadioButton* other : radios_) {
            if (other->parentWidget() == radio->parentWidget())
                follow(other, other->isChecked());
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        move(radio, -1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        move(radio, +1);
        return true;
    default:
        return false;
    }
}

void RadioRules::move(QRadioButton* from, int step) {
    QList<QRadioButton*> box;
    for (QRadioButton* radio : radios_) {
        if (radio->parentWidget() == from->parentWidget() &&
            (radio == from || (radio->isVisibleTo(from->window()) && radio->isEnabled())))
            box << radio;
    }
    const qsizetype here = box.indexOf(from);
    if (here < 0 || box.size() < 2)
        return;
    QRadioButton* to = box.at((here + step + box.size()) % box.size());
    to->setFocus(Qt::TabFocusReason);
    to->setChecked(true);
}
