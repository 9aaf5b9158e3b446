#pragma once

#include "view/control.h"

#include <QString>

// What the wizard and the purchase records need of the main window. The real window binds it to
// its widgets; tests use a fake that only keeps the state.
class View {
public:
    virtual ~View() = default;

    // Pages menu1..menu4.
    virtual void setVisible(Control page, bool visible) = 0;
    // Buttons nazad, anulir; menu items N3, N5.
    virtual void setEnabled(Control control, bool enabled) = 0;
    // Radio buttons dyes, mt1, mt2, mt3.
    virtual bool isChecked(Control radio) const = 0;
    // Checks a radio button, which unchecks the other choices of its page (dyes, mt1).
    virtual void check(Control radio) = 0;
    // Edit fields famk, imk, otk, sum.
    virtual QString text(Control edit) const = 0;
    virtual void clearText(Control edit) = 0;
    // Button next (read and set), menu item N2 (set).
    virtual QString caption(Control control) const = 0;
    virtual void setCaption(Control control, const QString& caption) = 0;
    // Button next, menu item N2.
    virtual void setHint(Control control, const QString& hint) = 0;
    // A modal box with one OK button; returns when it is closed.
    virtual void showMessage(const QString& message) = 0;

protected:
    View() = default;
    View(const View&) = default;
    View& operator=(const View&) = default;
};
