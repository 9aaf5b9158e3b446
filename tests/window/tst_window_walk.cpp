#include "formfixture.h"

#include <QAction>
#include <QGroupBox>
#include <QtTest>

// The whole wizard walked through the real window, as the attendant does it: one purchase with
// the card by mouse and keyboard, one without by the keyboard alone.
class TestWindowWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void withCardByMouseAndKeys();
    void withoutCardByKeysAlone();

private:
    void checkStep(int step);
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(const char* name);

    std::unique_ptr<FormFixture> fx;
};

void TestWindowWalk::init() {
    fx = std::make_unique<FormFixture>();
    QVERIFY(fx->active);
}

// What the window shows on a step: its page alone, Back and Cancel with their menu items enabled
// off step 0, and the caption of Next copied to its menu item and both hints.
void TestWindowWalk::checkStep(int step) {
    QCOMPARE(fx->form.wizard().etap, step);
    for (int page = 0; page < 4; ++page) {
        const QString name = QStringLiteral("menu%1").arg(page + 1);
        QCOMPARE(fx->get<QGroupBox>(name)->isVisible(), page == step);
    }
    for (const char* button : {"nazad", "anulir"})
        QCOMPARE(fx->button(button)->isEnabled(), step != 0);
    for (const char* item : {"N3", "N5"})
        QCOMPARE(fx->get<QAction>(QLatin1String(item))->isEnabled(), step != 0);
    const QString caption = step == 3 ? QStringLiteral("Готово") : QStringLiteral("Далее");
    QCOMPARE(fx->button("next")->text(), caption);
    QCOMPARE(fx->button("next")->toolTip(), caption);
    QCOMPARE(fx->get<QAction>(QStringLiteral("N2"))->text(), caption);
    QCOMPARE(fx->get<QAction>(QStringLiteral("N2"))->statusTip(), caption);
}

void TestWindowWalk::type(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, FormFixture::focused(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

void TestWindowWalk::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(FormFixture::focused(), key, modifiers);
}

void TestWindowWalk::click(const char* name) {
    QTest::mouseClick(fx->get(QLatin1String(name)), Qt::LeftButton);
}

void TestWindowWalk::withCardByMouseAndKeys() {
    checkStep(0);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("dyes"));
    QVERIFY(fx->radio("dyes")->isChecked());

    click("next");
    checkStep(1);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("next"));
    // No names yet: the message, and the page stays.
    press(Qt::Key_Return);
    QCOMPARE(fx->messages, QStringList{QStringLiteral("Не введены все данные о клиенте !!!")});
    checkStep(1);

    // Round the cycle to the surname, then down the fields.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("famk"));
    type(QStringLiteral("Иванов"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Иван"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Иванович"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("next"));
    press(Qt::Key_Return);
    checkStep(2);
    QVERIFY(fx->radio("mt1")->isChecked());

    click("mt2");
    QVERIFY(fx->radio("mt2")->isChecked());
    click("next");
    checkStep(3);

    // An empty amount, then one too small, then a good one.
    fx->messages.clear();
    click("next");
    click("sum");
    type(QStringLiteral("0,00"));
    click("next");
    QCOMPARE(
        fx->messages,
        QStringList({QStringLiteral("Введите оплаченную сумму !!!"),
                     QStringLiteral("Оплаченной сумму не достаточно для совершения покупки !!!")}));
    click("sum");
    fx->edit("sum")->selectAll();
    type(QStringLiteral("500"));
    fx->messages.clear();
    click("next");
    const QString receipt = QStringLiteral("Фамилия: Иванов\r\n"
                                           "Имя: Иван\r\n"
                                           "Отчество: Иванович\r\n"
                                           "Оплаченная сумма: 500 руб.\r\n"
                                           "Марка топлива: 92\r\n"
                                           "Стоимость 1 литра со скидкой 10%: 18 руб.\r\n"
                                           "Количество литров: 27\r\n"
                                           "Сдача: 14 руб.\r\n");
    QCOMPARE(fx->messages, QStringList{receipt});
    checkStep(3);
    // "Готово" again gives a second receipt.
    press(Qt::Key_Space);
    QCOMPARE(fx->messages, QStringList({receipt, receipt}));

    click("nazad");
    checkStep(2);
    QVERIFY(fx->radio("mt2")->isChecked());
    click("nazad");
    checkStep(1);
    QCOMPARE(fx->edit("otk")->text(), QStringLiteral("Иванович"));

    // Cancel starts over with everything cleared, the focus on the window.
    click("anulir");
    checkStep(0);
    QVERIFY(fx->radio("dyes")->isChecked());
    QVERIFY(fx->radio("mt1")->isChecked());
    // Emptied as text set from code empties a field: afresh, with nothing to undo. Emptying
    // that kept an undo step for every character removed took a third of a second for a field
    // holding a pasted megabyte.
    for (const char* edit : {"famk", "imk", "otk", "sum"}) {
        QVERIFY(fx->edit(edit)->text().isEmpty());
        QVERIFY2(!fx->edit(edit)->isUndoAvailable(), edit);
    }
    QCOMPARE(FormFixture::focused(), fx->holder());
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("dyes"));
}

void TestWindowWalk::withoutCardByKeysAlone() {
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("dyes"));
    press(Qt::Key_Down);
    QVERIFY(fx->radio("dno")->isChecked());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("next"));
    press(Qt::Key_Space);
    // Straight to the grades: the names are never asked.
    checkStep(2);

    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("mt1"));
    press(Qt::Key_Up);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("mt4"));
    QVERIFY(fx->radio("mt4")->isChecked());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    checkStep(3);

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("sum"));
    // The full stop never reaches the field; the comma does.
    type(QStringLiteral("100.5"));
    QCOMPARE(fx->edit("sum")->text(), QStringLiteral("1005"));
    press(Qt::Key_Left);
    type(QStringLiteral(","));
    QCOMPARE(fx->edit("sum")->text(), QStringLiteral("100,5"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("next"));
    press(Qt::Key_Return);
    QCOMPARE(fx->messages, QStringList{QStringLiteral("Оплаченная сумма: 100,5 руб.\r\n"
                                                      "Марка топлива: ДТ\r\n"
                                                      "Стоимость 1 литра: 18 руб.\r\n"
                                                      "Количество литров: 5\r\n"
                                                      "Сдача: 10,5 руб.\r\n")});

    // Back twice returns to step 0 directly from the grades, and the focus falls to the window
    // when Back disables itself.
    press(Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("nazad"));
    press(Qt::Key_Return);
    checkStep(2);
    press(Qt::Key_Return);
    checkStep(0);
    QVERIFY(fx->radio("dno")->isChecked());
    QCOMPARE(FormFixture::focused(), fx->holder());
}

QTEST_MAIN(TestWindowWalk)
#include "tst_window_walk.moc"
