#include "apptitle.h"

#include <QTest>

class TestAppTitle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/naleyka") << QStringLiteral("naleyka");
        QTest::newRow("no folder") << QStringLiteral("naleyka") << QStringLiteral("naleyka");
        QTest::newRow("extension")
            << QStringLiteral("/opt/Naleyka.exe") << QStringLiteral("Naleyka");
        QTest::newRow("cut at the first dot")
            << QStringLiteral("/opt/NaLeYkA.old.exe") << QStringLiteral("Naleyka");
        QTest::newRow("upper case") << QStringLiteral("/opt/NALEYKA") << QStringLiteral("Naleyka");
        QTest::newRow("first stays lower")
            << QStringLiteral("/opt/nALEYKA") << QStringLiteral("naleyka");
        QTest::newRow("Cyrillic") << QStringLiteral("/opt/НАЛЕЙКА.EXE")
                                  << QStringLiteral("Налейка");
        QTest::newRow("dot in a folder")
            << QStringLiteral("/opt/v1.2/Prog") << QStringLiteral("Prog");
        QTest::newRow("trailing dot") << QStringLiteral("/opt/Prog.") << QStringLiteral("Prog");
        QTest::newRow("blank kept") << QStringLiteral("/opt/My PROG") << QStringLiteral("My prog");
        QTest::newRow("leading dot") << QStringLiteral("/opt/.hidden") << QString();
        QTest::newRow("one character") << QStringLiteral("/opt/N") << QStringLiteral("N");
        QTest::newRow("outside the basic plane") << QStringLiteral("/opt/\U00010400\U00010400")
                                                 << QStringLiteral("\U00010400\U00010428");
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }
};

QTEST_MAIN(TestAppTitle)
#include "tst_apptitle.moc"
