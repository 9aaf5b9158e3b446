#include "view/control.h"

#include <iterator>

QString controlName(Control c) {
    static const char* const names[] = {"menu1", "menu2", "menu3",  "menu4", "dyes", "dno", "famk",
                                        "imk",   "otk",   "mt1",    "mt2",   "mt3",  "mt4", "sum",
                                        "next",  "nazad", "anulir", "vihod", "N1",   "N2",  "N3",
                                        "N4",    "N5",    "N6",     "N7",    "N8",   "N9",  "N10"};
    // A control added to the enum needs its name here too.
    static_assert(std::size(names) == controlCount);
    return QString::fromLatin1(names[static_cast<int>(c)]);
}
