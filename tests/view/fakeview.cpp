#include "fakeview.h"

#include <initializer_list>

namespace {

// The radio buttons of one page exclude each other.
const std::initializer_list<std::initializer_list<Control>> kGroups = {
    {Control::dyes, Control::dno},
    {Control::mt1, Control::mt2, Control::mt3, Control::mt4},
};

QString entry(const char* op, Control c, const QString& value = {}) {
    QString line = QLatin1String(op) + QLatin1Char(' ') + controlName(c);
    if (!value.isNull())
        line += QLatin1Char(' ') + value;
    return line;
}

} // namespace

FakeView::FakeView() {
    for (Control page : {Control::menu1, Control::menu2, Control::menu3, Control::menu4})
        visible[page] = true;
    for (Control c : {Control::next, Control::nazad, Control::anulir, Control::vihod, Control::N2,
                      Control::N3, Control::N5, Control::N7})
        enabled[c] = true;
    captions[Control::next] = QStringLiteral("Далее");
    captions[Control::N2] = QStringLiteral("Далее");
    hints[Control::next] = QStringLiteral("Далее");
    hints[Control::N2] = QStringLiteral("Далее");
}

void FakeView::setVisible(Control page, bool on) {
    log << entry(on ? "show" : "hide", page);
    visible[page] = on;
}

void FakeView::setEnabled(Control control, bool on) {
    log << entry(on ? "enable" : "disable", control);
    enabled[control] = on;
}

bool FakeView::isChecked(Control radio) const {
    return checked.value(radio);
}

void FakeView::check(Control radio) {
    log << entry("check", radio);
    for (const auto& group : kGroups) {
        for (Control member : group) {
            if (member == radio) {
                for (Control other : group)
                    checked[other] = other == radio;
            }
        }
    }
}

QString FakeView::text(Control edit) const {
    return texts.value(edit);
}

void FakeView::clearText(Control edit) {
    log << entry("clear", edit);
    texts[edit].clear();
}

QString FakeView::caption(Control control) const {
    return captions.value(control);
}

void FakeView::setCaption(Control control, const QString& caption) {
    log << entry("setCaption", control, caption);
    captions[control] = caption;
}

void FakeView::setHint(Control control, const QString& hint) {
    log << entry("setHint", control, hint);
    hints[control] = hint;
}

void FakeView::showMessage(const QString& message) {
    log << QStringLiteral("message");
    messages << message;
}
