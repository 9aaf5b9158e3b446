#include "purchase/obsln.h"

#include "purchase/numbertext.h"
#include "view/view.h"

obsln::obsln(View& view, QChar separator) : obsl(view, separator) {}

void obsln::raschet() {
    settleAt(shownValue(cena));

    spisok << QStringLiteral("Оплаченная сумма: ") + shown(summa) + QStringLiteral(" руб.");
    spisok << QStringLiteral("Марка топлива: ") + marka;
    spisok << QStringLiteral("Стоимость 1 литра: ") + shown(cena) + QStringLiteral(" руб.");
    spisok << QStringLiteral("Количество литров: ") + shown(litr);
    spisok << QStringLiteral("Сдача: ") + shown(sdacha) + QStringLiteral(" руб.");
    view_.showMessage(receiptText());
}
