#include "windowview.h"

#include "errorbox.h"
#include "menubarfocus.h"
#include "messagebox.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <stdexcept>

namespace {

bool isMenuItem(Control c) {
    return c >= Control::N1;
}

std::logic_error wrongControl(const char* operation, Control c) {
    return std::logic_error(std::string(operation) + ": no such control " +
                            controlName(c).toStdString());
}

} // namespace

WindowView::WindowView(QWidget& window, QWidget& focusHolder, MenuBarFocus& menuBar)
    : window_(window), focusHolder_(focusHolder), menuBar_(menuBar) {
    for (int i = 0; i < controlCount; ++i) {
        const auto c = static_cast<Control>(i);
        const QString name = controlName(c);
        if (isMenuItem(c)) {
            auto* item = window.findChild<QAction*>(name);
            if (item == nullptr) {
                if (auto* submenu = window.findChild<QMenu*>(name))
                    item = submenu->menuAction();
            }
            if (item == nullptr)
                throw wrongControl("WindowView", c);
            actions_[c] = item;
        } else {
            auto* control = window.findChild<QWidget*>(name);
            if (control == nullptr)
                throw wrongControl("WindowView", c);
            widgets_[c] = control;
        }
    }
}

template <class T> T* WindowView::widget(Control c) const {
    const auto found = widgets_.find(c);
    T* control = found == widgets_.end() ? nullptr : qobject_cast<T*>(found->second);
    if (control == nullptr)
        throw wrongControl("WindowView", c);
    return control;
}

QAction* WindowView::action(Control c) const {
    const auto found = actions_.find(c);
    if (found == actions_.end())
        throw wrongControl("WindowView", c);
    return found->second;
}

void WindowView::releaseFocus(QWidget& leaving) {
    // The focus goes to the window itself: Qt would hand it to the next control in the chain.
    QWidget* focused = window_.focusWidget();
    if (focused != nullptr && (focused == &leaving || leaving.isAncestorOf(focused)))
        focusHolder_.setFocus(Qt::OtherFocusReason);
}

void WindowView::setVisible(Control page, bool visible) {
    auto* box = widget<QGroupBox>(page);
    if (!visible)
        releaseFocus(*box);
    box->setVisible(visible);
}

void WindowView::setEnabled(Control control, bool enabled) {
    if (isMenuItem(control)) {
        action(control)->setEnabled(enabled);
        return;
    }
    auto* button = widget<QAbstractButton>(control);
    if (!enabled)
        releaseFocus(*button);
    button->setEnabled(enabled);
}

bool WindowView::isChecked(Control radio) const {
    return widget<QRadioButton>(radio)->isChecked();
}

void WindowView::check(Control radio) {
    widget<QRadioButton>(radio)->setChecked(true);
}

QString WindowView::text(Control edit) const {
    return widget<QLineEdit>(edit)->text();
}

void WindowView::clearText(Control edit) {
    // Set, not cleared: clear() keeps what it removes for an undo, one step for every character,
    // which for a pasted megabyte takes a third of a second; text set from code starts the field
    // afresh, with nothing to undo.
    widget<QLineEdit>(edit)->setText(QString());
}

QString WindowView::caption(Control control) const {
    if (isMenuItem(control))
        return action(control)->text();
    return widget<QAbstractButton>(control)->text();
}

void WindowView::setCaption(Control control, const QString& caption) {
    if (isMenuItem(control))
        action(control)->setText(caption);
    else
        widget<QAbstractButton>(control)->setText(caption);
}

void WindowView::setHint(Control control, const QString& hint) {
    // A menu item's hint belongs in a status line; the window has none, so it is never shown.
    if (isMenuItem(control))
        action(control)->setStatusTip(hint);
    else
        widget<QWidget>(control)->setToolTip(hint);
}

void WindowView::showMessage(const QString& message) {
    menuBar_.release();
    MessageBox::inform(&window_, message);
}

void WindowView::showError(const QString& failureMessage) {
    menuBar_.release();
    ErrorBox::report(&window_, failureMessage);
}
