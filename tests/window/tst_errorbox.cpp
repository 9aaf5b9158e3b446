#include "errorbox.h"

#include <QTest>

class TestErrorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        MessageBox::setTitle(QStringLiteral("Naleyka"));
        MessageBox::setPresenter({});
    }

    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("conversion error")
            << QStringLiteral("'1,,2' is not a valid floating point value")
            << QStringLiteral("'1,,2' is not a valid floating point value.");
        QTest::newRow("overflow") << QStringLiteral("Floating point overflow")
                                  << QStringLiteral("Floating point overflow.");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("comma") << QStringLiteral("a,") << QStringLiteral("a,");
        QTest::newRow("minus") << QStringLiteral("a-") << QStringLiteral("a-");
        QTest::newRow("parenthesis") << QStringLiteral("(a)") << QStringLiteral("(a)");
        QTest::newRow("quote") << QStringLiteral("'a'") << QStringLiteral("'a'");
        QTest::newRow("double quote") << QStringLiteral("\"a\"") << QStringLiteral("\"a\"");
        QTest::newRow("blank") << QStringLiteral("a ") << QStringLiteral("a ");
        QTest::newRow("line break") << QStringLiteral("a\n") << QStringLiteral("a\n");
        // The first codes above ".".
        QTest::newRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("digit") << QStringLiteral("a0") << QStringLiteral("a0.");
        QTest::newRow("Cyrillic") << QStringLiteral("ошибка") << QStringLiteral("ошибка.");
    }
    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ErrorBox::textFor(message), text);
    }

    void reportShowsTheStopBox() {
        QString message;
        QString caption;
        MessageBox::Icon icon = MessageBox::Icon::None;
        QString copy;
        MessageBox::setPresenter([&](MessageBox& box) {
            message = box.message();
            caption = box.windowTitle();
            icon = box.icon();
            copy = box.copyText();
        });
        ErrorBox::report(nullptr, QStringLiteral("Floating point overflow"));
        QCOMPARE(message, QStringLiteral("Floating point overflow."));
        QCOMPARE(caption, QStringLiteral("Naleyka"));
        QCOMPARE(icon, MessageBox::Icon::Stop);
        const QString dash = QString(27, QLatin1Char('-'));
        QCOMPARE(copy, dash + QStringLiteral("\r\nNaleyka\r\n") + dash +
                           QStringLiteral("\r\nFloating point overflow.\r\n") + dash +
                           QStringLiteral("\r\nOK   \r\n") + dash + QStringLiteral("\r\n"));
    }
};

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
