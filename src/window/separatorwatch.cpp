#include "separatorwatch.h"

#include "wizard/wizard.h"

#include <QEvent>
#include <QLocale>
#include <QWidget>

SeparatorWatch::SeparatorWatch(QWidget& window, Wizard& wizard) : wizard_(wizard) {
    window.installEventFilter(this);
    read();
}

bool SeparatorWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        read();
    return false;
}

void SeparatorWatch::read() {
    const QString point = QLocale::system().decimalPoint();
    wizard_.setSeparator(point.isEmpty() ? QLatin1Char('.') : point.front());
}
