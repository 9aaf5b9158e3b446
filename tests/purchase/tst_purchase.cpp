#include "fakeview.h"
#include "purchase/failure.h"
#include "purchase/grades.h"
#include "purchase/numbertext.h"
#include "purchase/obsln.h"
#include "purchase/obsly.h"

#include <QTest>

#include <cfloat>
#include <memory>

Q_DECLARE_METATYPE(Control)

namespace {

const QChar kComma = QLatin1Char(',');

// A window showing the given grade and amount, with the names typed on the client page.
struct Counter {
    FakeView view;

    Counter(Control grade, const QString& amount) {
        if (grade != Control::N1) // N1: no grade checked at all
            view.check(grade);
        view.setText(Control::sum, amount);
        view.setText(Control::famk, QStringLiteral("Иванов"));
        view.setText(Control::imk, QStringLiteral("Иван"));
        view.setText(Control::otk, QStringLiteral("Иванович"));
    }

    std::unique_ptr<obsl> settle(bool card) {
        std::unique_ptr<obsl> record;
        if (card)
            record = std::make_unique<obsly>(view, kComma);
        else
            record = std::make_unique<obsln>(view, kComma);
        record->raschet();
        return record;
    }
};

QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString spelledOut(double value) {
    return QString::fromStdString(Decimal::fromDouble(value).toPlainString());
}

} // namespace

class TestPurchase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gradeFromTheGradePage_data();
    void gradeFromTheGradePage();
    void amountIsRead_data();
    void amountIsRead();
    void amountBeyondADoubleOverflows_data();
    void amountBeyondADoubleOverflows();
    void workedReceipts_data();
    void workedReceipts();
    void settlements_data();
    void settlements();
    void cardPrices_data();
    void cardPrices();
    void largestAmountSettles();
    void plainRecordHasNoNames();
};

void TestPurchase::gradeFromTheGradePage_data() {
    QTest::addColumn<Control>("checked");
    QTest::addColumn<QString>("marka");
    QTest::addColumn<double>("cena");
    QTest::newRow("mt1") << Control::mt1 << "80" << 19.0;
    QTest::newRow("mt2") << Control::mt2 << "92" << 20.0;
    QTest::newRow("mt3") << Control::mt3 << "96" << 22.0;
    QTest::newRow("mt4") << Control::mt4 << "ДТ" << 18.0;
    QTest::newRow("none checked") << Control::N1 << "ДТ" << 18.0;
}

void TestPurchase::gradeFromTheGradePage() {
    QFETCH(Control, checked);
    QFETCH(QString, marka);
    QFETCH(double, cena);
    Counter counter(checked, QStringLiteral("100"));
    const obsln record(counter.view, kComma);
    QCOMPARE(record.marka, marka);
    QCOMPARE(record.cena, cena);
    QVERIFY(record.spisok.isEmpty());
    QCOMPARE(record.litr, Decimal());
    QCOMPARE(record.sdacha, Decimal());
}

void TestPurchase::amountIsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("summa");
    QTest::newRow("leading zero") << "0100,50" << 100.5;
    QTest::newRow("largest double") << spelledOut(DBL_MAX) << DBL_MAX;
    // Above the largest double but nearer to it than to the next power: still finite.
    QTest::newRow("rounds down to the largest") << "1,7976931348623158E308" << DBL_MAX;
    QTest::newRow("below a double's range") << "1E-400" << 0.0;
}

void TestPurchase::amountIsRead() {
    QFETCH(QString, text);
    QFETCH(double, summa);
    Counter counter(Control::mt1, text);
    const obsly record(counter.view, kComma);
    QCOMPARE(record.summa, summa);
}

void TestPurchase::amountBeyondADoubleOverflows_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("2 and 308 zeros") << "2" + QString(308, u'0');
    QTest::newRow("just above rounding to the largest") << "1,797693134862316E308";
    QTest::newRow("extended range") << "1E4000";
}

void TestPurchase::amountBeyondADoubleOverflows() {
    QFETCH(QString, text);
    Counter counter(Control::mt2, text);
    try {
        obsly record(counter.view, kComma);
        QFAIL("created");
    } catch (const OverflowError& e) {
        QCOMPARE(e.message(), QStringLiteral("Floating point overflow"));
    }
    QVERIFY(counter.view.messages.isEmpty());
}

void TestPurchase::workedReceipts_data() {
    QTest::addColumn<bool>("card");
    QTest::addColumn<Control>("grade");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("receipt");
    QTest::newRow("card, 92, 500") << true << Control::mt2 << "500"
                                   << lines({"Фамилия: Иванов", "Имя: Иван", "Отчество: Иванович",
                                             "Оплаченная сумма: 500 руб.", "Марка топлива: 92",
                                             "Стоимость 1 литра со скидкой 10%: 18 руб.",
                                             "Количество литров: 27", "Сдача: 14 руб."});
    QTest::newRow("plain, 80, 100,5")
        << false << Control::mt1 << "100,5"
        << lines({"Оплаченная сумма: 100,5 руб.", "Марка топлива: 80", "Стоимость 1 литра: 19 руб.",
                  "Количество литров: 5", "Сдача: 5,5 руб."});
    QTest::newRow("plain, ДТ, 1E308")
        << false << Control::mt4 << "1E308"
        << lines({"Оплаченная сумма: 1E308 руб.", "Марка топлива: ДТ", "Стоимость 1 литра: 18 руб.",
                  "Количество литров: 5,55555555555556E306", "Сдача: 10 руб."});
}

void TestPurchase::workedReceipts() {
    QFETCH(bool, card);
    QFETCH(Control, grade);
    QFETCH(QString, amount);
    QFETCH(QString, receipt);
    Counter counter(grade, amount);
    const auto record = counter.settle(card);
    QCOMPARE(counter.view.messages, QStringList{receipt});
    QCOMPARE(record->receiptText(), receipt);
}

void TestPurchase::settlements_data() {
    QTest::addColumn<bool>("card");
    QTest::addColumn<Control>("grade");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("litres");
    QTest::addColumn<QString>("change");
    QTest::newRow("card ДТ 100") << true << Control::mt4 << "100"
                                 << "16,2"
                                 << "6"
                                 << "2,8";
    QTest::newRow("card 80 171") << true << Control::mt1 << "171"
                                 << "17,1"
                                 << "10"
                                 << "0";
    QTest::newRow("card 96 100") << true << Control::mt3 << "100"
                                 << "19,8"
                                 << "5"
                                 << "1";
    QTest::newRow("plain 92 99,999") << false << Control::mt2 << "99,999"
                                     << "20"
                                     << "4"
                                     << "19,99";
    QTest::newRow("plain 96 10") << false << Control::mt3 << "10"
                                 << "22"
                                 << "0"
                                 << "10";
    QTest::newRow("below one litre") << true << Control::mt1 << "17,09"
                                     << "17,1"
                                     << "0"
                                     << "17,09";
    QTest::newRow("exact multiple, never a litre less") << false << Control::mt1 << "57"
                                                        << "19"
                                                        << "3"
                                                        << "0";
    QTest::newRow("kopeck remainder truncated") << false << Control::mt1 << "19,009"
                                                << "19"
                                                << "1"
                                                << "0";
    QTest::newRow("change truncated, not rounded up") << false << Control::mt2 << "20,999"
                                                      << "20"
                                                      << "1"
                                                      << "0,99";
    QTest::newRow("shown value, not the binary one") << true << Control::mt1 << "0,3"
                                                     << "17,1"
                                                     << "0"
                                                     << "0,3";
}

void TestPurchase::settlements() {
    QFETCH(bool, card);
    QFETCH(Control, grade);
    QFETCH(QString, amount);
    QFETCH(QString, price);
    QFETCH(QString, litres);
    QFETCH(QString, change);
    Counter counter(grade, amount);
    counter.settle(card);
    QCOMPARE(counter.view.messages.size(), 1);
    const QStringList receipt = counter.view.messages.first().split(QStringLiteral("\r\n"));
    const int first = card ? 3 : 0;
    QVERIFY(receipt.at(first + 2).endsWith(QStringLiteral(": ") + price + QStringLiteral(" руб.")));
    QCOMPARE(receipt.at(first + 3), QStringLiteral("Количество литров: ") + litres);
    QCOMPARE(receipt.at(first + 4), QStringLiteral("Сдача: ") + change + QStringLiteral(" руб."));
}

void TestPurchase::cardPrices_data() {
    QTest::addColumn<Control>("grade");
    QTest::addColumn<QString>("cenask");
    QTest::newRow("80") << Control::mt1 << "17,1";
    QTest::newRow("92") << Control::mt2 << "18";
    QTest::newRow("96") << Control::mt3 << "19,8";
    QTest::newRow("ДТ") << Control::mt4 << "16,2";
}

void TestPurchase::cardPrices() {
    QFETCH(Control, grade);
    QFETCH(QString, cenask);
    Counter counter(grade, QStringLiteral("1"));
    const auto record = counter.settle(true);
    QCOMPARE(formatGeneral(static_cast<obsly&>(*record).cenask, kComma), cenask);
}

void TestPurchase::largestAmountSettles() {
    Counter counter(Control::mt3, spelledOut(DBL_MAX));
    const auto record = counter.settle(true);
    const auto& card = static_cast<obsly&>(*record);
    const Decimal paid = shownValue(DBL_MAX);
    QVERIFY(card.litr * card.cenask + card.sdacha <= paid);
    QVERIFY(paid < (card.litr + Decimal(1)) * card.cenask);
    QVERIFY(card.sdacha.sign() >= 0);
    QVERIFY(card.sdacha < card.cenask);
    QVERIFY(counter.view.messages.first().contains(
        QStringLiteral("Оплаченная сумма: 1,79769313486232E308 руб.")));
}

void TestPurchase::plainRecordHasNoNames() {
    Counter counter(Control::mt1, QStringLiteral("100"));
    counter.settle(false);
    QVERIFY(!counter.view.messages.first().contains(QStringLiteral("Иванов")));
}

QTEST_GUILESS_MAIN(TestPurchase)
#include "tst_purchase.moc"
