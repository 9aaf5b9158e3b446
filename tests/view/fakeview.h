#pragma once

#include "view/view.h"

#include <QMap>
#include <QString>
#include <QStringList>

// A window without widgets: keeps the state the view operations set, and records every message
// shown and every operation in order. Copyable, so a test can save and compare whole states.
class FakeView : public View {
public:
    FakeView();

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

    // What the user does by hand: type into a field, click a radio button.
    void setText(Control edit, const QString& text) { texts[edit] = text; }

    bool isVisible(Control page) const { return visible.value(page); }
    bool isEnabled(Control control) const { return enabled.value(control); }
    QString hint(Control control) const { return hints.value(control); }

    // The state the window's layout gives before the first reset.
    QMap<Control, bool> visible;
    QMap<Control, bool> enabled;
    QMap<Control, bool> checked;
    QMap<Control, QString> texts;
    QMap<Control, QString> captions;
    QMap<Control, QString> hints;
    QStringList messages;
    // "setCaption next Далее", "setHint N2 Далее", "check dyes", ...
    QStringList log;

    friend bool operator==(const FakeView& a, const FakeView& b) {
        return a.visible == b.visible && a.enabled == b.enabled && a.checked == b.checked &&
               a.texts == b.texts && a.captions == b.captions && a.hints == b.hints &&
               a.messages == b.messages;
    }
};
