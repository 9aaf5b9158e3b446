#pragma once

#include <QString>

// The main window's controls, under the names the whole program knows them by.
enum class Control {
    menu1,
    menu2,
    menu3,
    menu4, // the four pages (group boxes)
    dyes,
    dno, // service kind: with or without the discount card
    famk,
    imk,
    otk, // client's surname, first name, patronymic
    mt1,
    mt2,
    mt3,
    mt4, // fuel grades
    sum, // amount paid
    next,
    nazad,
    anulir,
    vihod, // push buttons
    N1,
    N2,
    N3,
    N4,
    N5,
    N6,
    N7,
    N8,
    N9,
    N10, // main menu items
};

// The control's name as its objectName and in diagnostics.
QString controlName(Control c);
