#pragma once

#include <QFont>

// The main window's font: "MS Sans Serif" 8 pt where the system has it. Debian has none: Liberation
// Sans keeps Arial's widths, the closest match among the sans serifs shipped, but at 8 pt
// "Отчество" and "руб." come out one pixel wider than their labels, so it is narrowed slightly
// until every caption fits.
QFont windowFont();
