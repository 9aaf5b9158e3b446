#pragma once

#include "view/view.h"

#include <map>

class MenuBarFocus;
class QAction;
class QWidget;

// The view on the real main window: each control found among the window's children by its name.
// When the control that has the focus is hidden or disabled (or sits on a page being hidden), the
// focus falls to the window's focus holder instead of moving on to the next control.
//
// The window's boxes open here, over the window, once the menu bar has given the focus back: the
// message box for messages and the receipt, the error box for a failure.
class WindowView : public View {
public:
    // Throws std::logic_error when the window lacks one of the controls.
    explicit WindowView(QWidget& window, QWidget& focusHolder, MenuBarFocus& menuBar);

    void setVisible(Control page, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    bool isChecked(Control radio) const override;
    void check(Control radio) override;
    QString text(Control edit) const override;
    void clearText(Control edit) override;
    QString caption(Control control) const override;
    void setCaption(Control control, const QString& caption) override;
    void setHint(Control control, const QString& hint) override;
    void showMessage(const QString& message) override;
    // The error box with a failure's message; returns when it is closed.
    void showError(const QString& failureMessage);

private:
    template <class T> T* widget(Control c) const;
    QAction* action(Control c) const;
    void releaseFocus(QWidget& leaving);

    QWidget& window_;
    QWidget& focusHolder_;
    MenuBarFocus& menuBar_;
    std::map<Control, QWidget*> widgets_;
    std::map<Control, QAction*> actions_;
};
