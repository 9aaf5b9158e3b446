#include "menubarstyle.h"

#include <QApplication>
#include <QStyleFactory>

MenuBarStyle::MenuBarStyle(QStyle* base, QObject* parent)
    : QProxyStyle(base ? base : QStyleFactory::create(QApplication::style()->name())) {
    setParent(parent);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
