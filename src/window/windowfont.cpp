#include "windowfont.h"

#include <QFontDatabase>

QFont windowFont() {
    const QString designed = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::hasFamily(designed)) {
        QFont font(designed);
        font.setPointSize(8);
        return font;
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    font.setStretch(97);
    return font;
}

QFont fieldFont() {
    // Only the strategy is set: family and size still come from the window.
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
