#pragma once

#include <QString>

// The main window's controls, under the names the whole program knows them by.
// clang-format off
enum class Control {
    // the four pages (group boxes)
    menu1, menu2, menu3, menu4,
    // service kind: with or without the discount card
    dyes, dno,
    // client's surname, first name, patronymic
    famk, imk, otk,
    // fuel grades
    mt1, mt2, mt3, mt4,
    // amount paid
    sum,
    // push buttons
    next, nazad, anulir, vihod,
    // main menu items
    N1, N2, N3, N4, N5, N6, N7, N8, N9, N10,
};
// clang-format on

// How many controls there are; every value below it is one.
constexpr int controlCount = static_cast<int>(Control::N10) + 1;

// The control's name as its objectName and in diagnostics.
QString controlName(Control c);
