#pragma once

#include <QString>

// The application title, the caption of every message and error box: the executable's file name
// without its folder, cut at its first ".", with every character after the first in lower case.
QString applicationTitle(const QString& executablePath);
