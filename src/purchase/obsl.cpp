#include "purchase/obsl.h"

#include "purchase/failure.h"
#include "purchase/grades.h"
#include "purchase/numbertext.h"
#include "view/view.h"

#include <cmath>

obsl::obsl(View& view, QChar separator) : view_(view), separator_(separator) {
    // Whenever none of the first three grades is checked, the grade is the last one; its own
    // button is never read.
    const auto& table = gradeTable();
    const Grade* grade = &table.back();
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (view.isChecked(table[i].choice)) {
            grade = &table[i];
            break;
        }
    }
    marka = grade->marka;
    cena = grade->cena;

    const long double amount = textToFloat(view.text(Control::sum), separator);
    const auto held = static_cast<double>(amount);
    if (std::isinf(held))
        throw OverflowError();
    summa = held;
}

QString obsl::receiptText() const {
    QString text;
    for (const QString& line : spisok)
        text += line + QLatin1String("\r\n");
    return text;
}

QString obsl::shown(const Decimal& value) const {
    return formatGeneral(value, separator_);
}

QString obsl::shown(double value) const {
    return formatGeneral(value, separator_);
}

void obsl::settleAt(const Decimal& price) {
    const Decimal paid = shownValue(summa);
    litr = paid.floorDiv(price);
    sdacha = (paid - litr * price).floorToPlaces(2);
}
