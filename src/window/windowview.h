#pragma once

#include "view/view.h"

#include <functional>
#include <map>

class QAction;
class QWidget;

// The view on the real main window: each control found among the window's children by its name.
// When the control that has the focus is hidden or disabled (or sits on a page being hidden), the
// focus falls to the window's focus holder instead of moving on to the next control.
class WindowView : public View {
public:
    using MessageSink = std::function<void(const QString&)>;

    // Throws std::logic_error when the window lacks one of the controls.
    WindowView(QWidget& window, QWidget& focusHolder, MessageSink showMessage);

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

private:
    template <class T> T* widget(Control c) const;
    QAction* action(Control c) const;
    void releaseFocus(QWidget& leaving);

    QWidget& window_;
    QWidget& focusHolder_;
    MessageSink showMessage_;
    std::map<Control, QWidget*> widgets_;
    std::map<Control, QAction*> actions_;
};
