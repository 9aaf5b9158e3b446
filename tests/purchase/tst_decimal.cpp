#include "purchase/decimal.h"

#include <QTest>

#include <cfloat>

Q_DECLARE_METATYPE(Decimal)

namespace {

Decimal dec(const char* digits, long exponent) {
    return Decimal(mpz_class(digits), exponent);
}
QString plain(const Decimal& d) {
    return QString::fromStdString(d.toPlainString());
}

} // namespace

class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromDoubleIsExact_data();
    void fromDoubleIsExact();
    void arithmetic_data();
    void arithmetic();
    void roundedToSignificant_data();
    void roundedToSignificant();
    void comparesValuesAcrossScales();
};

void TestDecimal::fromDoubleIsExact_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("exact");
    QTest::newRow("whole") << 500.0 << "500";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("tenth") << 0.1 << "0.1000000000000000055511151231257827021181583404541015625";
    QTest::newRow("negative") << -99.999 << "-99.998999999999995225152815692126750946044921875";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("two to 60") << 1152921504606846976.0 << "1152921504606846976";
    QTest::newRow("largest") << DBL_MAX
                             << "179769313486231570814527423731704356798070567525844996598917476803"
                                "15726078002853876058955"
                                "863276687817154045895351438246423432132688946418276846754670353751"
                                "69860499105765512820762"
                                "454900903893289440758685084551339423045832369032229481658085593321"
                                "23348274797826204144723"
                                "168738177180919299881250404026184124858368";
}

void TestDecimal::fromDoubleIsExact() {
    QFETCH(double, value);
    QFETCH(QString, exact);
    QCOMPARE(plain(Decimal::fromDouble(value)), exact);
}

void TestDecimal::arithmetic_data() {
    QTest::addColumn<Decimal>("a");
    QTest::addColumn<Decimal>("b");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("floorQuotient");
    QTest::newRow("amount by price") << Decimal(500) << Decimal(18) << "9000"
                                     << "482"
                                     << "27";
    QTest::newRow("scales differ") << dec("99999", -3) << Decimal(20) << "1999.98"
                                   << "79.999"
                                   << "4";
    QTest::newRow("exact multiple") << dec("171", 0) << dec("171", -1) << "2924.1"
                                    << "153.9"
                                    << "10";
    QTest::newRow("below one") << Decimal(10) << Decimal(22) << "220"
                               << "-12"
                               << "0";
    QTest::newRow("negative floors down") << Decimal(-7) << Decimal(2) << "-14"
                                          << "-9"
                                          << "-4";
    const QString hugeProduct = "18" + QString(308, u'0');
    const QString hugeDifference = QString(306, u'9') + "82";
    const QString hugeFloorQuotient = "5" + QString(306, u'5');
    QTest::newRow("huge") << dec("1", 308) << Decimal(18) << hugeProduct << hugeDifference
                          << hugeFloorQuotient;
}

void TestDecimal::arithmetic() {
    QFETCH(Decimal, a);
    QFETCH(Decimal, b);
    QFETCH(QString, product);
    QFETCH(QString, difference);
    QFETCH(QString, floorQuotient);
    QCOMPARE(plain(a * b), product);
    QCOMPARE(plain(a - b), difference);
    QCOMPARE(plain(a.floorDiv(b)), floorQuotient);
    QCOMPARE(a - b + b, a);
}

void TestDecimal::roundedToSignificant_data() {
    QTest::addColumn<Decimal>("value");
    QTest::addColumn<QString>("toTwoPlaces");
    QTest::addColumn<QString>("fifteenDigits");
    QTest::newRow("short stays") << dec("55", -1) << "5.5"
                                 << "5.5";
    QTest::newRow("kopeck remainder dropped") << dec("19999", -3) << "19.99"
                                              << "19.999";
    QTest::newRow("negative truncates down") << dec("-1001", -3) << "-1.01"
                                             << "-1.001";
    QTest::newRow("tie away from zero") << dec("1000000000000005", -1) << "100000000000000.5"
                                        << "100000000000001";
    QTest::newRow("negative tie away from zero")
        << dec("-1000000000000005", -1) << "-100000000000000.5"
        << "-100000000000001";
    QTest::newRow("below half dropped") << dec("10000000000000049999", -5) << "100000000000000.49"
                                        << "100000000000000";
    QTest::newRow("carries into a new digit") << dec("9999999999999995", -1) << "999999999999999.5"
                                              << "1000000000000000";
    QTest::newRow("whole number") << Decimal(7) << "7"
                                  << "7";
}

void TestDecimal::roundedToSignificant() {
    QFETCH(Decimal, value);
    QFETCH(QString, toTwoPlaces);
    QFETCH(QString, fifteenDigits);
    QCOMPARE(plain(value.floorToPlaces(2)), toTwoPlaces);
    QCOMPARE(plain(value.roundedToSignificant(15)), fifteenDigits);
}

void TestDecimal::comparesValuesAcrossScales() {
    QCOMPARE(dec("100", -2), Decimal(1));
    QVERIFY(dec("1999", -3) < Decimal(2));
    QVERIFY(Decimal(-1) < Decimal());
    QVERIFY(dec("5", 300) > dec("4999", 297));
}

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
