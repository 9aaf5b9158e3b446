#include "purchase/obsly.h"

#include "purchase/numbertext.h"
#include "view/view.h"

obsly::obsly(View& view, QChar separator) : obsl(view, separator) {}

void obsly::raschet() {
    fam = view_.text(Control::famk);
    im = view_.text(Control::imk);
    otch = view_.text(Control::otk);
    cenask = (shownValue(cena) * Decimal(9, -1)).floorToPlaces(2);
    settleAt(cenask);

    spisok << QStringLiteral("Фамилия: ") + fam;
    spisok << QStringLiteral("Имя: ") + im;
    spisok << QStringLiteral("Отчество: ") + otch;
    spisok << QStringLiteral("Оплаченная сумма: ") + shown(summa) + QStringLiteral(" руб.");
    spisok << QStringLiteral("Марка топлива: ") + marka;
    spisok << QStringLiteral("Стоимость 1 литра со скидкой 10%: ") + shown(cenask) +
                  QStringLiteral(" руб.");
    spisok << QStringLiteral("Количество литров: ") + shown(litr);
    spisok << QStringLiteral("Сдача: ") + shown(sdacha) + QStringLiteral(" руб.");
    view_.showMessage(receiptText());
}
