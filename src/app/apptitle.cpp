#include "apptitle.h"

QString applicationTitle(const QString& executablePath) {
    // Only "/" separates folders here; a backslash is an ordinary character of a Linux file name.
    QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // A first character outside the basic plane leaves its second code unit to toLower(), which
    // does not change a lone surrogate.
    return name.left(1) + name.mid(1).toLower();
}
