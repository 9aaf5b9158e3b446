#include "purchase/grades.h"

const std::array<Grade, 4>& gradeTable() {
    static const std::array<Grade, 4> table = {{
        {Control::mt1, QStringLiteral("80"), 19},
        {Control::mt2, QStringLiteral("92"), 20},
        {Control::mt3, QStringLiteral("96"), 22},
        {Control::mt4, QStringLiteral("ДТ"), 18},
    }};
    return table;
}
