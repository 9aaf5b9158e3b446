#include "purchase/decimal.h"
#include "purchase/failure.h"
#include "purchase/numbertext.h"

#include <QTest>

#include <cfloat>

Q_DECLARE_METATYPE(Decimal)
Q_DECLARE_METATYPE(long double)

namespace {

const QChar kComma = QLatin1Char(',');

QString repeat(qsizetype n, char c) {
    return QString(n, QLatin1Char(c));
}

} // namespace

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void refusalMessageHoldsTheTextAsData_data();
    void refusalMessageHoldsTheTextAsData();
    void separatorIsAParameter();
    void formatGeneral_data();
    void formatGeneral();
    void formatGeneralOfExactDecimals_data();
    void formatGeneralOfExactDecimals();
    void shownNumberReadsBack_data();
    void shownNumberReadsBack();
};

void TestNumberText::accepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("value");
    QTest::newRow("100") << "100" << 100.0L;
    QTest::newRow("100,5") << "100,5" << 100.5L;
    QTest::newRow(",5") << ",5" << 0.5L;
    QTest::newRow("5,") << "5," << 5.0L;
    QTest::newRow("lone comma") << "," << 0.0L;
    QTest::newRow("0") << "0" << 0.0L;
    QTest::newRow("000") << "000" << 0.0L;
    QTest::newRow("0,00") << "0,00" << 0.0L;
    QTest::newRow("5E") << "5E" << 5.0L;
    QTest::newRow("5e+") << "5e+" << 5.0L;
    QTest::newRow("leading zeros") << "0100,50" << 100.5L;
    QTest::newRow("blanks, sign, exponent") << "   +12,5e1  " << 125.0L;
    QTest::newRow("minus") << "-3" << -3.0L;
    QTest::newRow("negative exponent") << "5e-2" << 5e-2L;
    QTest::newRow("exponent with leading zeros") << "1e0005" << 1e5L;
    QTest::newRow("exponent 4999 of zero") << "0E4999" << 0.0L;
    QTest::newRow("too small becomes 0") << "1E-4999" << 0.0L;
    QTest::newRow("comma with exponent") << ",E5" << 0.0L;
    QTest::newRow("10^4932") << "1" + repeat(4932, '0') << 1e4932L;
    QTest::newRow("4933 digits below the limit, small value")
        << "0," + repeat(4933, '1') << 1.0L / 9.0L;
    QTest::newRow("megabyte of zeros, tiny value") << "," + repeat(1000000, '0') + "1" << 0.0L;
    QTest::newRow("megabyte of blanks") << repeat(500000, ' ') + "5" + repeat(500000, ' ') << 5.0L;
    QTest::newRow("megabyte of leading zeros") << repeat(1000000, '0') + "7" << 7.0L;
    QTest::newRow("exponent with a megabyte of zeros")
        << "1E" + repeat(1000000, '0') + "2" << 100.0L;
    QTest::newRow("largest double spelled out")
        << QString::fromStdString(Decimal::fromDouble(DBL_MAX).toPlainString())
        << static_cast<long double>(DBL_MAX);
    QTest::newRow("rounds correctly") << "0,1" << 0.1L;
}

void TestNumberText::accepted() {
    QFETCH(QString, text);
    QFETCH(long double, value);
    QCOMPARE(textToFloat(text, kComma), value);
}

void TestNumberText::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("full stop") << "100.5";
    QTest::newRow("1,,2") << "1,,2";
    QTest::newRow("1,2,3") << "1,2,3";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("sign alone") << "+";
    QTest::newRow("exponent alone") << "E5";
    QTest::newRow("two signs") << "+-5";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("blank inside") << "1 000";
    QTest::newRow("blank before exponent") << "5 E3";
    QTest::newRow("sign after") << "5-";
    QTest::newRow("tab") << "\t5";
    QTest::newRow("hex") << "0x10";
    QTest::newRow("wide digit") << QStringLiteral("５");
    QTest::newRow("exponent 5000") << "1E5000";
    QTest::newRow("exponent -5000") << "1E-5000";
    QTest::newRow("exponent with a fraction") << "1E2,5";
    QTest::newRow("value beyond extended") << "2E4932";
    QTest::newRow("4934 digits") << "1" + repeat(4933, '0');
    QTest::newRow("4934 digits, small value") << "0," + repeat(4934, '1');
    QTest::newRow("4934 digits scaled down") << "1" + repeat(4933, '0') + "E-4999";
    QTest::newRow("megabyte of digits") << repeat(500000, '7') + "," + repeat(500000, '7');
    QTest::newRow("junk after a megabyte") << repeat(1000000, '1') + "x";
}

void TestNumberText::refused() {
    QFETCH(QString, text);
    try {
        textToFloat(text, kComma);
        QFAIL("accepted");
    } catch (const ConversionError& e) {
        QCOMPARE(e.text(), text);
    }
}

void TestNumberText::refusalMessageHoldsTheTextAsData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("1,,2") << "1,,2"
                          << "'1,,2' is not a valid floating point value";
    QTest::newRow("blanks kept") << "  "
                                 << "'  ' is not a valid floating point value";
    QTest::newRow("format specifiers") << "%s%n%1%d"
                                       << "'%s%n%1%d' is not a valid floating point value";
    QTest::newRow("markup") << "<b>5</b>"
                            << "'<b>5</b>' is not a valid floating point value";
}

void TestNumberText::refusalMessageHoldsTheTextAsData() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        textToFloat(text, kComma);
        QFAIL("accepted");
    } catch (const Failure& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestNumberText::separatorIsAParameter() {
    const QChar stop = QLatin1Char('.');
    QCOMPARE(textToFloat(QStringLiteral("100.5"), stop), 100.5L);
    QCOMPARE(textToFloat(QStringLiteral("100"), stop), 100.0L);
    QVERIFY_THROWS_EXCEPTION(ConversionError, textToFloat(QStringLiteral("100,5"), stop));
    QCOMPARE(::formatGeneral(5.5, stop), QStringLiteral("5.5"));
    QCOMPARE(::formatGeneral(2.5e-7, stop), QStringLiteral("2.5E-7"));
}

void TestNumberText::formatGeneral_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("18") << 18.0 << "18";
    QTest::newRow("5.50") << 5.50 << "5,5";
    QTest::newRow("0.5") << 0.5 << "0,5";
    QTest::newRow("5.55") << 5.55 << "5,55";
    QTest::newRow("0.0001") << 0.0001 << "0,0001";
    QTest::newRow("one third") << 1.0 / 3.0 << "0,333333333333333";
    QTest::newRow("1e15") << 1e15 << "1E15";
    QTest::newRow("1e20") << 1e20 << "1E20";
    QTest::newRow("0.00001") << 0.00001 << "1E-5";
    QTest::newRow("2.5e-7") << 2.5e-7 << "2,5E-7";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("-3") << -3.0 << "-3";
    QTest::newRow("tie rounds away from zero") << 100000000000000.5 << "100000000000001";
    QTest::newRow("negative tie") << -100000000000000.5 << "-100000000000001";
    QTest::newRow("rounds up to 1E15") << 999999999999999.5 << "1E15";
    QTest::newRow("largest fixed") << 999999999999999.0 << "999999999999999";
    QTest::newRow("two thirds") << 2.0 / 3.0 << "0,666666666666667";
    QTest::newRow("long scientific") << 123456789012345678.0 << "1,23456789012346E17";
    QTest::newRow("99.999") << 99.999 << "99,999";
    QTest::newRow("small fixed") << 0.00015 << "0,00015";
    QTest::newRow("largest double") << DBL_MAX << "1,79769313486232E308";
    QTest::newRow("smallest double") << 4.9406564584124654e-324 << "4,94065645841247E-324";
    QTest::newRow("negative fraction") << -0.5 << "-0,5";
}

void TestNumberText::formatGeneral() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(::formatGeneral(value, kComma), text);
}

void TestNumberText::formatGeneralOfExactDecimals_data() {
    QTest::addColumn<Decimal>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("exact half tie")
        << Decimal(mpz_class("1000000000000005"), -1) << "100000000000001";
    QTest::newRow("trailing zeros of the scale") << Decimal(mpz_class("1710"), -2) << "17,1";
    QTest::newRow("whole with a positive scale") << Decimal(mpz_class(5), 2) << "500";
    QTest::newRow("1E308 over 18")
        << Decimal(mpz_class("5" + std::string(306, '5')), 0) << "5,55555555555556E306";
    QTest::newRow("kopecks") << Decimal(mpz_class(1999), -2) << "19,99";
    QTest::newRow("zero with a scale") << Decimal(mpz_class(0), -2) << "0";
}

void TestNumberText::formatGeneralOfExactDecimals() {
    QFETCH(Decimal, value);
    QFETCH(QString, text);
    QCOMPARE(::formatGeneral(value, kComma), text);
}

// A shown number, read back, is the 15-digit value it came from.
void TestNumberText::shownNumberReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("99.999") << 99.999;
    QTest::newRow("one third") << 1.0 / 3.0;
    QTest::newRow("largest") << DBL_MAX;
    QTest::newRow("smallest") << 4.9406564584124654e-324;
    QTest::newRow("tie") << 100000000000000.5;
    QTest::newRow("negative") << -2.5e-7;
}

void TestNumberText::shownNumberReadsBack() {
    QFETCH(double, value);
    const QString text = ::formatGeneral(value, kComma);
    const long double back = textToFloat(text, kComma);
    QCOMPARE(::formatGeneral(Decimal::fromLongDouble(back), kComma), text);
    QCOMPARE(::formatGeneral(shownValue(value), kComma), text);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
