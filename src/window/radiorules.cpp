#include "radiorules.h"

#include <QRadioButton>

RadioRules::RadioRules(QObject* parent) : QObject(parent) {}

void RadioRules::add(QRadioButton* radio) {
    follow(radio, radio->isChecked());
    connect(radio, &QRadioButton::toggled, this, [radio](bool checked) { follow(radio, checked); });
}

void RadioRules::follow(QRadioButton* radio, bool checked) {
    // An unchecked button still takes the focus from a mouse click, which also checks it.
    radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}
