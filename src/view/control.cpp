#include "view/control.h"

#include <array>

QString controlName(Control c) {
    static const std::array<const char*, 28> names = {
        "menu1", "menu2", "menu3", "menu4", "dyes", "dno",   "famk",   "imk",   "otk", "mt1",
        "mt2",   "mt3",   "mt4",   "sum",   "next", "nazad", "anulir", "vihod", "N1",  "N2",
        "N3",    "N4",    "N5",    "N6",    "N7",   "N8",    "N9",     "N10"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(c)));
}
