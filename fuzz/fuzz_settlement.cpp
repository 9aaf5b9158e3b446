// A whole settlement: the wizard's "Готово" on the amount page with an arbitrary amount text, grade
// and variant, on the fake window of the logic's tests.
//
// Input: the first byte picks the variant (bit 0: with the card), the grade (bits 1-3: mt1..mt4,
// or none checked) and the decimal separator (bits 4-5); the rest is the amount text (UTF-8).
// Properties:
// - only ConversionError and OverflowError leave the command, and then nothing has changed;
// - an empty text, a value not above zero and an accepted positive value give exactly one
//   message each: the two checks' texts, or the receipt of a record of the checked variant;
// - in the receipt, with the amount at its 15-digit shown value and the price of one litre used:
//   litres are whole and not negative, litres x price + change never exceed the amount, and the
//   amount is below the price of one litre more; the change is never negative, below one litre's
//   price, in whole kopecks and less than a kopeck short of the exact rest;
// - the receipt's figures, read back, are those values (the change and litres exactly, the amount
//   as shown).
#include "fakeview.h"
#include "fuzzcheck.h"
#include "numberreading.h"
#include "purchase/decimal.h"
#include "purchase/failure.h"
#include "purchase/numbertext.h"
#include "purchase/obsln.h"
#include "purchase/obsly.h"
#include "wizard/wizard.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

const QChar kSeparators[] = {QLatin1Char(','), QLatin1Char('.'), QChar(0x066B), QLatin1Char(',')};

struct Row {
    Control choice;
    const char16_t* marka;
    double cena;
    Decimal cardPrice; // the price less 10 %, truncated to kopecks
};

// The grade table as the attendant knows it: grade 80, 92, 96 and diesel.
const Row kRows[] = {
    {Control::mt1, u"80", 19, Decimal(mpz_class(1710), -2)},
    {Control::mt2, u"92", 20, Decimal(mpz_class(1800), -2)},
    {Control::mt3, u"96", 22, Decimal(mpz_class(1980), -2)},
    {Control::mt4, u"ДТ", 18, Decimal(mpz_class(1620), -2)},
};

// Reads a shown figure back exactly.
Decimal figure(const QString& line, const QString& prefix, const QString& suffix, QChar separator) {
    fuzzCheck(line.startsWith(prefix) && line.endsWith(suffix), "a receipt line has its words",
              line);
    const QString number = line.mid(prefix.size(), line.size() - prefix.size() - suffix.size());
    const NumberReading reading = readNumber(number, separator);
    fuzzCheck(hasGeneralShape(number, separator) && reading.exact.has_value(),
              "a receipt figure is a number in the general format", line);
    return *reading.exact;
}

void checkReceipt(const obsl& record, const Decimal& price, const QString& message,
                  const QString& amountText, QChar separator) {
    fuzzCheck(message == record.receiptText(), "the wizard shows the record's receipt", message);
    fuzzCheck(record.summa == static_cast<double>(textToFloat(amountText, separator)),
              "the amount is the text's value as a double");

    const Decimal paid = shownValue(record.summa);
    const Decimal& litr = record.litr;
    const Decimal& sdacha = record.sdacha;
    const QString detail = amountText.left(200) + QStringLiteral(" at ") +
                           QString::fromStdString(price.toPlainString());
    fuzzCheck(litr.sign() >= 0 && litr.floorToPlaces(0) == litr, "litres are whole, not negative",
              detail);
    fuzzCheck(litr * price + sdacha <= paid, "litres x price + change never exceed the amount",
              detail);
    fuzzCheck(paid < (litr + Decimal(1)) * price, "the amount is below one litre more", detail);
    fuzzCheck(sdacha.sign() >= 0, "the change is never negative", detail);
    fuzzCheck(sdacha < price, "the change is below one litre's price", detail);
    fuzzCheck(sdacha.floorToPlaces(2) == sdacha, "the change is in whole kopecks", detail);
    fuzzCheck(paid - litr * price - sdacha < Decimal(mpz_class(1), -2),
              "the change is less than a kopeck short", detail);

    // The figures as the receipt shows them.
    const QStringList lines = message.split(QStringLiteral("\r\n"));
    fuzzCheck(lines.size() == record.spisok.size() + 1 && lines.last().isEmpty(),
              "every receipt line ends in CR LF", message);
    const qsizetype n = record.spisok.size();
    const QString rub = QStringLiteral(" руб.");
    fuzzCheck(figure(lines[n - 1], QStringLiteral("Сдача: "), rub, separator) == sdacha,
              "the change is shown exactly", message);
    fuzzCheck(figure(lines[n - 2], QStringLiteral("Количество литров: "), QString(), separator) ==
                  litr.roundedToSignificant(15),
              "the litres are shown to 15 digits", message);
    fuzzCheck(figure(lines[n - 5], QStringLiteral("Оплаченная сумма: "), rub, separator) == paid,
              "the amount is shown as the value settled", message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool card = data[0] & 1;
    const unsigned gradeIndex = (data[0] >> 1) & 7; // 4 and above: no grade checked
    const QChar separator = kSeparators[(data[0] >> 4) & 3];
    const QString amount = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                             static_cast<qsizetype>(size - 1));

    // The wizard on the amount page, reached the way the attendant reaches it.
    FakeView view;
    Wizard wizard(view);
    wizard.setSeparator(separator);
    wizard.anulirClick();
    if (!card)
        view.check(Control::dno);
    // Names that would mean something to a format function.
    view.setText(Control::famk, QStringLiteral("%s"));
    view.setText(Control::imk, QStringLiteral("%1"));
    view.setText(Control::otk, QStringLiteral(" "));
    wizard.nextClick();
    if (card)
        wizard.nextClick();
    if (gradeIndex < std::size(kRows)) {
        view.check(kRows[gradeIndex].choice);
    } else {
        for (const Row& row : kRows)
            view.checked[row.choice] = false;
    }
    wizard.nextClick();
    fuzzCheck(wizard.etap == 3, "the amount page is reached");
    view.setText(Control::sum, amount);
    const FakeView before = view;

    try {
        wizard.nextClick();
    } catch (const ConversionError& e) {
        fuzzCheck(e.text() == amount, "the refusal names the amount text");
        fuzzCheck(view == before && wizard.etap == 3, "a refused amount changes nothing");
        return 0;
    } catch (const OverflowError&) {
        fuzzCheck(std::isinf(static_cast<double>(textToFloat(amount, separator))),
                  "overflow only for a value beyond the largest double", amount.left(200));
        fuzzCheck(view == before && wizard.etap == 3, "an overflow changes nothing");
        return 0;
    }
    fuzzCheck(wizard.etap == 3, "the wizard stays on the amount page");
    fuzzCheck(view.messages.size() == before.messages.size() + 1, "exactly one message is shown");
    const QString message = view.messages.last();
    if (amount.isEmpty()) {
        fuzzCheck(message == QStringLiteral("Введите оплаченную сумму !!!"), "empty amount",
                  message);
        return 0;
    }
    if (!(textToFloat(amount, separator) > 0)) {
        fuzzCheck(message ==
                      QStringLiteral("Оплаченной сумму не достаточно для совершения покупки !!!"),
                  "an amount not above zero", message);
        return 0;
    }

    // The same settlement on a record of its own, to see its fields.
    const Row& row = kRows[gradeIndex < std::size(kRows) ? gradeIndex : std::size(kRows) - 1];
    FakeView again = before;
    if (card) {
        obsly record(again, separator);
        record.raschet();
        fuzzCheck(record.marka == QString::fromUtf16(row.marka) && record.cena == row.cena,
                  "the grade is the checked one, else diesel");
        fuzzCheck(record.cenask == row.cardPrice, "the card price is 10 % off, in kopecks");
        fuzzCheck(record.fam == QStringLiteral("%s") && record.im == QStringLiteral("%1") &&
                      record.otch == QStringLiteral(" "),
                  "the names are taken as typed");
        checkReceipt(record, row.cardPrice, message, amount, separator);
    } else {
        obsln record(again, separator);
        record.raschet();
        fuzzCheck(record.marka == QString::fromUtf16(row.marka) && record.cena == row.cena,
                  "the grade is the checked one, else diesel");
        checkReceipt(record, Decimal(static_cast<long>(row.cena)), message, amount, separator);
    }
    return 0;
}
