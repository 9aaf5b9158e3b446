#pragma once

#include "fakeview.h"

#include <QString>

// What must hold after every command: the page of the step is the only one shown; Back and Cancel
// (buttons and menu items) are enabled exactly off step 0; the Next caption reads "Готово" on the
// last step and "Далее" elsewhere, and the menu item's caption and both hints copy it. Returns
// what is broken, or an empty text.
inline QString brokenInvariant(const FakeView& view, int etap) {
    if (etap < 0 || etap > 3)
        return QStringLiteral("etap out of range: %1").arg(etap);
    const Control pages[] = {Control::menu1, Control::menu2, Control::menu3, Control::menu4};
    for (int i = 0; i < 4; ++i) {
        if (view.isVisible(pages[i]) != (i == etap))
            return controlName(pages[i]) + QStringLiteral(" visibility wrong on step %1").arg(etap);
    }
    for (Control c : {Control::nazad, Control::anulir, Control::N3, Control::N5}) {
        if (view.isEnabled(c) != (etap != 0))
            return controlName(c) + QStringLiteral(" enabled state wrong on step %1").arg(etap);
    }
    const QString caption = etap == 3 ? QStringLiteral("Готово") : QStringLiteral("Далее");
    if (view.caption(Control::next) != caption)
        return QStringLiteral("next caption: ") + view.caption(Control::next);
    if (view.caption(Control::N2) != caption || view.hint(Control::next) != caption ||
        view.hint(Control::N2) != caption)
        return QStringLiteral("copies of the Next caption differ");
    return {};
}
