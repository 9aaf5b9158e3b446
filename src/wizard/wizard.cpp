#include "wizard/wizard.h"

#include "purchase/numbertext.h"
#include "purchase/obsln.h"
#include "purchase/obsly.h"
#include "view/view.h"

#include <memory>

namespace {

// What each step shows: its own page alone; Back and Cancel (buttons and menu items) off the
// first step; the Next caption "Готово" on the last step, "Далее" elsewhere.
constexpr int lastStep = 3;

Control pageOf(int step) {
    constexpr Control pages[] = {Control::menu1, Control::menu2, Control::menu3, Control::menu4};
    return pages[step];
}

QString nextCaptionOn(int step) {
    return step == lastStep ? QStringLiteral("Готово") : QStringLiteral("Далее");
}

} // namespace

Wizard::Wizard(View& view) : view_(view) {}

void Wizard::setNextCaption(const QString& caption) {
    view_.setCaption(Control::next, caption);
    // The copies follow what the button actually shows.
    view_.setCaption(Control::N2, view_.caption(Control::next));
    view_.setHint(Control::next, view_.caption(Control::next));
    view_.setHint(Control::N2, view_.caption(Control::next));
}

void Wizard::enableBackAndCancel(bool enabled) {
    for (Control c : {Control::nazad, Control::N3, Control::anulir, Control::N5})
        view_.setEnabled(c, enabled);
}

// Only what differs between the two steps is touched, the step left first: its page is hidden,
// and leaving the first step makes Back and Cancel available before the next page shows; then the
// step's page is shown, entering the first step greys Back and Cancel, and the Next caption
// changes when the last step is entered or left.
void Wizard::enterStep(int step) {
    const int from = etap;
    view_.setVisible(pageOf(from), false);
    if (from == 0)
        enableBackAndCancel(true);
    view_.setVisible(pageOf(step), true);
    etap = step;
    if (step == 0)
        enableBackAndCancel(false);
    if ((from == lastStep) != (step == lastStep))
        setNextCaption(nextCaptionOn(step));
}

// The reset, also run when the window is made, whose layout shows every page: it cannot go by the
// step the wizard is on, so it sets every page, button and caption for the first step, and forgets
// what was entered in between.
void Wizard::anulirClick(QObject*) {
    for (int step = 0; step <= lastStep; ++step)
        view_.setVisible(pageOf(step), step == 0);
    view_.check(Control::dyes);
    for (Control edit : {Control::famk, Control::imk, Control::otk})
        view_.clearText(edit);
    view_.check(Control::mt1);
    view_.clearText(Control::sum);
    enableBackAndCancel(false);
    etap = 0;
    setNextCaption(nextCaptionOn(0));
}

void Wizard::nextClick(QObject*) {
    switch (etap) {
    case 0:
        enterStep(view_.isChecked(Control::dyes) ? 1 : 2);
        break;
    case 1:
        if (view_.text(Control::famk).isEmpty() || view_.text(Control::imk).isEmpty() ||
            view_.text(Control::otk).isEmpty()) {
            view_.showMessage(QStringLiteral("Не введены все данные о клиенте !!!"));
            break;
        }
        enterStep(2);
        break;
    case 2:
        enterStep(3);
        break;
    case 3: {
        const QString amount = view_.text(Control::sum);
        if (amount.isEmpty()) {
            view_.showMessage(QStringLiteral("Введите оплаченную сумму !!!"));
            break;
        }
        if (textToFloat(amount, separator_) > 0) {
            std::unique_ptr<obsl> record;
            if (view_.isChecked(Control::dyes))
                record = std::make_unique<obsly>(view_, separator_);
            else
                record = std::make_unique<obsln>(view_, separator_);
            record->raschet();
        } else {
            view_.showMessage(
                QStringLiteral("Оплаченной сумму не достаточно для совершения покупки !!!"));
        }
        break;
    }
    default:
        break;
    }
}

void Wizard::nazadClick(QObject*) {
    switch (etap) {
    case 1:
        enterStep(0);
        break;
    case 2:
        enterStep(view_.isChecked(Control::dyes) ? 1 : 0);
        break;
    case 3:
        enterStep(2);
        break;
    default:
        break;
    }
}
