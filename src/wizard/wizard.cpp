#include "wizard/wizard.h"

#include "purchase/numbertext.h"
#include "purchase/obsln.h"
#include "purchase/obsly.h"
#include "view/view.h"

#include <memory>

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

void Wizard::anulirClick(QObject*) {
    view_.setVisible(Control::menu1, true);
    for (Control page : {Control::menu2, Control::menu3, Control::menu4})
        view_.setVisible(page, false);
    view_.check(Control::dyes);
    for (Control edit : {Control::famk, Control::imk, Control::otk})
        view_.clearText(edit);
    view_.check(Control::mt1);
    view_.clearText(Control::sum);
    enableBackAndCancel(false);
    etap = 0;
    setNextCaption(QStringLiteral("Далее"));
}

void Wizard::nextClick(QObject*) {
    switch (etap) {
    case 0:
        view_.setVisible(Control::menu1, false);
        enableBackAndCancel(true);
        if (view_.isChecked(Control::dyes)) {
            view_.setVisible(Control::menu2, true);
            etap = 1;
        } else {
            view_.setVisible(Control::menu3, true);
            etap = 2;
        }
        break;
    case 1:
        if (view_.text(Control::famk).isEmpty() || view_.text(Control::imk).isEmpty() ||
            view_.text(Control::otk).isEmpty()) {
            view_.showMessage(QStringLiteral("Не введены все данные о клиенте !!!"));
            break;
        }
        view_.setVisible(Control::menu2, false);
        view_.setVisible(Control::menu3, true);
        etap = 2;
        break;
    case 2:
        view_.setVisible(Control::menu3, false);
        view_.setVisible(Control::menu4, true);
        etap = 3;
        setNextCaption(QStringLiteral("Готово"));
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
        view_.setVisible(Control::menu2, false);
        view_.setVisible(Control::menu1, true);
        etap = 0;
        enableBackAndCancel(false);
        break;
    case 2:
        view_.setVisible(Control::menu3, false);
        if (view_.isChecked(Control::dyes)) {
            view_.setVisible(Control::menu2, true);
            etap = 1;
        } else {
            view_.setVisible(Control::menu1, true);
            etap = 0;
            enableBackAndCancel(false);
        }
        break;
    case 3:
        view_.setVisible(Control::menu4, false);
        view_.setVisible(Control::menu3, true);
        etap = 2;
        setNextCaption(QStringLiteral("Далее"));
        break;
    default:
        break;
    }
}
