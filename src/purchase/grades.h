#pragma once

#include "view/control.h"

#include <QString>

#include <array>

// One fuel grade: the choice control on the grade page, its label and the price of one litre.
struct Grade {
    Control choice;
    QString marka;
    double cena;
};

// The grade table, in the order of the grade page.
const std::array<Grade, 4>& gradeTable();
