#pragma once

#include <QFont>

// The main window's font: "MS Sans Serif" 8 pt where the system has it. Debian has none: Liberation
// Sans keeps Arial's widths, the closest match among the sans serifs shipped, but at 8 pt
// "Отчество" and "руб." come out one pixel wider than their labels, so it is narrowed slightly
// until every caption fits.
QFont windowFont();

// What the entry fields change of the window's font: their text is laid out without shaping
// (kerning, ligatures) wherever its script does not need it. A field holds whatever is pasted,
// up to megabytes, and the toolkit lays out and draws all of it again at every repaint of the
// field (each key, each focus change); shaping is a quarter to a half of that time.
QFont fieldFont();
