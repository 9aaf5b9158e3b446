#include "hintstyle.h"

#include <QApplication>
#include <QStyleFactory>

HintStyle::HintStyle(QObject* parent)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(parent);
}

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return wakeUpDelay;
    case SH_ToolTip_FallAsleepDelay:
        return fallAsleepDelay;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
