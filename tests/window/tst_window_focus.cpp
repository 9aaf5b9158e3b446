#include "formfixture.h"

#include <QCommonStyle>
#include <QMenuBar>
#include <QtTest>

// Focus and keys: the tab cycle over visible, enabled tab stops, the focus falling to the window
// when the wizard takes its control away, Enter and Escape, the radio buttons and the edit fields.
class TestWindowFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstShowFocusesDyes();
    void tabCycle_data();
    void tabCycle();
    void focusFallsToWindow_data();
    void focusFallsToWindow();
    void mouseClickOnNextKeepsFocus();
    void enterClicksOnlyFocusedButton_data();
    void enterClicksOnlyFocusedButton();
    void heldKeyIsOneCommand_data();
    void heldKeyIsOneCommand();
    void escapeDoesNothing_data();
    void escapeDoesNothing();
    void radiosExclusiveWithinBox();
    void onlyCheckedRadioIsTabStop_data();
    void onlyCheckedRadioIsTabStop();
    void arrowsMoveAndCheck_data();
    void arrowsMoveAndCheck();
    void enteringEditByKeyboardSelectsAll();
    void altOpensMenuBar_data();
    void altOpensMenuBar();
};

void TestWindowFocus::firstShowFocusesDyes() {
    FormFixture fx;
    QVERIFY(fx.active);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("dyes"));
}

void TestWindowFocus::tabCycle_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("cycle");
    auto names = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* n : list)
            out << QString::fromLatin1(n);
        return out;
    };
    QTest::newRow("step 0") << 0 << names({"dyes", "vihod", "next"});
    QTest::newRow("step 1") << 1
                            << names({"famk", "imk", "otk", "vihod", "next", "nazad", "anulir"});
    QTest::newRow("step 2") << 2 << names({"mt1", "vihod", "next", "nazad", "anulir"});
    QTest::newRow("step 3") << 3 << names({"sum", "vihod", "next", "nazad", "anulir"});
}

void TestWindowFocus::tabCycle() {
    QFETCH(int, step);
    QFETCH(QStringList, cycle);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(step);
    QCOMPARE(fx.form.wizard().etap, step);
    fx.get(cycle.first())->setFocus(Qt::OtherFocusReason);

    // Twice round forwards, wrapping from the last to the first...
    QStringList seen;
    for (int i = 0; i < 2 * cycle.size(); ++i) {
        seen << FormFixture::focusedName();
        QTest::keyClick(FormFixture::focused(), Qt::Key_Tab);
    }
    QCOMPARE(seen, cycle + cycle);
    QCOMPARE(FormFixture::focusedName(), cycle.first());

    // ...and backwards with Shift+Tab.
    QStringList back;
    for (int i = 0; i < cycle.size(); ++i) {
        QTest::keyClick(FormFixture::focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(FormFixture::focusedName());
    }
    QCOMPARE(back, cycle);
}

void TestWindowFocus::focusFallsToWindow_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("afterTab");
    // Cancel clicked by the mouse disables itself.
    QTest::newRow("Cancel on step 1") << 1 << "anulir"
                                      << "click"
                                      << "dyes";
    QTest::newRow("Cancel on step 3") << 3 << "anulir"
                                      << "click"
                                      << "dyes";
    // Back to step 0 disables Back.
    QTest::newRow("Back on step 1") << 1 << "nazad"
                                    << "click"
                                    << "dyes";
    // Next, from the menu, hides the page whose control has the focus.
    QTest::newRow("page of dyes hidden") << 0 << "dyes"
                                         << "next"
                                         << "famk";
    QTest::newRow("page of otk hidden") << 1 << "otk"
                                        << "next"
                                        << "mt1";
    QTest::newRow("page of mt1 hidden") << 2 << "mt1"
                                        << "next"
                                        << "sum";
    QTest::newRow("page of sum hidden") << 3 << "sum"
                                        << "back"
                                        << "mt1";
}

void TestWindowFocus::focusFallsToWindow() {
    QFETCH(int, step);
    QFETCH(QString, focus);
    QFETCH(QString, command);
    QFETCH(QString, afterTab);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(step);
    for (const char* name : {"famk", "imk", "otk"})
        fx.edit(name)->setText(QStringLiteral("Х"));
    QWidget* control = fx.get(focus);
    control->setFocus(Qt::OtherFocusReason);
    QCOMPARE(FormFixture::focused(), control);

    if (command == QLatin1String("click"))
        QTest::mouseClick(control, Qt::LeftButton);
    else if (command == QLatin1String("next"))
        fx.form.wizard().nextClick();
    else
        fx.form.wizard().nazadClick();
    QVERIFY(fx.form.wizard().etap != step);

    // On the window itself: no control has it, and Qt did not pass it on.
    QCOMPARE(FormFixture::focused(), fx.holder());
    QTest::keyClick(fx.holder(), Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), afterTab);
}

void TestWindowFocus::mouseClickOnNextKeepsFocus() {
    FormFixture fx;
    QVERIFY(fx.active);
    fx.radio("dno")->setChecked(true);
    QTest::mouseClick(fx.button("next"), Qt::LeftButton);
    QCOMPARE(fx.form.wizard().etap, 2);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("next"));
    // So Enter, and Space, repeat Next.
    QTest::keyClick(FormFixture::focused(), Qt::Key_Return);
    QCOMPARE(fx.form.wizard().etap, 3);
    QCOMPARE(fx.button("next")->text(), QStringLiteral("Готово"));
    QTest::keyClick(FormFixture::focused(), Qt::Key_Space);
    QCOMPARE(fx.messages, QStringList{QStringLiteral("Введите оплаченную сумму !!!")});
}

void TestWindowFocus::enterClicksOnlyFocusedButton_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("etapAfter");
    QTest::newRow("Enter on Далее") << 0 << "next" << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter on Далее") << 0 << "next" << int(Qt::Key_Enter) << 1;
    QTest::newRow("Enter on Назад") << 2 << "nazad" << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter on Анулировать") << 3 << "anulir" << int(Qt::Key_Return) << 0;
    // Elsewhere Enter clicks nothing: there is no default button.
    QTest::newRow("Enter on a radio button") << 0 << "dyes" << int(Qt::Key_Return) << 0;
    QTest::newRow("Enter in an edit field") << 1 << "famk" << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter in the amount") << 3 << "sum" << int(Qt::Key_Return) << 3;
    QTest::newRow("Enter on the window") << 2 << "scroll" << int(Qt::Key_Return) << 2;
}

void TestWindowFocus::enterClicksOnlyFocusedButton() {
    QFETCH(int, step);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, etapAfter);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(step);
    fx.get(focus)->setFocus(Qt::OtherFocusReason);
    if (focus == QLatin1String("sum"))
        fx.edit("sum")->setText(QStringLiteral("500"));
    QTest::keyClick(FormFixture::focused(), Qt::Key(key));
    QCOMPARE(fx.form.wizard().etap, etapAfter);
    QVERIFY(fx.messages.isEmpty());
}

// Enter or Space held down on a button: the button's command is done once (Enter's at its press,
// Space's at its release), and the key's repeats, which go on to whatever has the focus after it,
// do nothing more.
void TestWindowFocus::heldKeyIsOneCommand_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("etapAfter");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("pairs");
    // Repeats as Qt marks them, or as an X server sends them and Qt, on a busy machine, does not
    // mark them: a release and a press of the same moment.
    for (const bool pairs : {false, true}) {
        const char* as = pairs ? ", unmarked pairs" : "";
        QTest::addRow("Далее%s", as) << 0 << "next" << int(Qt::Key_Return) << 1 << 0 << pairs;
        QTest::addRow("Назад%s", as) << 2 << "nazad" << int(Qt::Key_Return) << 1 << 0 << pairs;
        QTest::addRow("Готово: one receipt%s", as)
            << 3 << "next" << int(Qt::Key_Return) << 3 << 1 << pairs;
        QTest::addRow("keypad Enter on Готово%s", as)
            << 3 << "next" << int(Qt::Key_Enter) << 3 << 1 << pairs;
        QTest::addRow("Space on Далее%s", as)
            << 0 << "next" << int(Qt::Key_Space) << 1 << 0 << pairs;
        QTest::addRow("Space on Готово%s", as)
            << 3 << "next" << int(Qt::Key_Space) << 3 << 1 << pairs;
    }
}

void TestWindowFocus::heldKeyIsOneCommand() {
    QFETCH(int, step);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, etapAfter);
    QFETCH(int, boxes);
    QFETCH(bool, pairs);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(step);
    fx.edit("sum")->setText(QStringLiteral("500"));
    fx.get(focus)->setFocus(Qt::OtherFocusReason);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    press.setTimestamp(1000);
    QApplication::sendEvent(FormFixture::focused(), &press);
    for (int i = 1; i <= 5; ++i) {
        const quint64 at = 1500 + 30 * i;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), !pairs);
        release.setTimestamp(at);
        QApplication::sendEvent(FormFixture::focused(), &release);
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), !pairs);
        repeat.setTimestamp(at);
        QApplication::sendEvent(FormFixture::focused(), &repeat);
    }
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    release.setTimestamp(1800);
    QApplication::sendEvent(FormFixture::focused(), &release);
    QCOMPARE(fx.form.wizard().etap, etapAfter);
    QCOMPARE(fx.messages.size(), boxes);
}

void TestWindowFocus::escapeDoesNothing_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::newRow("radio") << 0 << "dyes";
    QTest::newRow("edit") << 1 << "imk";
    QTest::newRow("Назад") << 2 << "nazad";
    QTest::newRow("Анулировать") << 2 << "anulir";
    QTest::newRow("amount") << 3 << "sum";
    QTest::newRow("window") << 3 << "scroll";
}

void TestWindowFocus::escapeDoesNothing() {
    QFETCH(int, step);
    QFETCH(QString, focus);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(step);
    fx.edit("sum")->setText(QStringLiteral("12,5"));
    QWidget* control = fx.get(focus);
    control->setFocus(Qt::OtherFocusReason);
    const QString famk = fx.edit("famk")->text();
    QTest::keyClick(control, Qt::Key_Escape);
    QCOMPARE(fx.form.wizard().etap, step);
    QVERIFY(fx.form.isVisible());
    QCOMPARE(FormFixture::focused(), control);
    QCOMPARE(fx.edit("famk")->text(), famk);
    QCOMPARE(fx.edit("sum")->text(), QStringLiteral("12,5"));
    QVERIFY(fx.messages.isEmpty());
}

void TestWindowFocus::radiosExclusiveWithinBox() {
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(2, false);
    // A click checks one and unchecks the others of its box, not those of the other box.
    QTest::mouseClick(fx.radio("mt3"), Qt::LeftButton);
    QVERIFY(fx.radio("mt3")->isChecked());
    for (const char* other : {"mt1", "mt2", "mt4"})
        QVERIFY(!fx.radio(other)->isChecked());
    QVERIFY(fx.radio("dno")->isChecked());
    QVERIFY(!fx.radio("dyes")->isChecked());
    // So does checking from code.
    fx.form.view().check(Control::mt1);
    QVERIFY(fx.radio("mt1")->isChecked());
    QVERIFY(!fx.radio("mt3")->isChecked());
    fx.form.view().check(Control::dyes);
    QVERIFY(!fx.radio("dno")->isChecked());
    QVERIFY(fx.radio("mt1")->isChecked());
}

void TestWindowFocus::onlyCheckedRadioIsTabStop_data() {
    QTest::addColumn<QString>("touched");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("checked");
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    const int middle = Qt::MiddleButton;
    // The focus had been on mt3 before Cancel checked mt1 from code: Tab goes to mt1.
    QTest::newRow("grade after Cancel") << "mt3" << left << "mt1";
    QTest::newRow("grade chosen") << "mt4" << left << "mt4";
    QTest::newRow("service after Cancel") << "dno" << left << "dyes";
    // A click with another button gives the button the focus and checks nothing: once the focus
    // has moved on, the checked button is still the group's tab stop.
    QTest::newRow("grade right-clicked") << "mt2" << right << "mt1";
    QTest::newRow("grade middle-clicked") << "mt3" << middle << "mt1";
    QTest::newRow("service right-clicked") << "dno" << right << "dyes";
}

void TestWindowFocus::onlyCheckedRadioIsTabStop() {
    QFETCH(QString, touched);
    QFETCH(int, button);
    QFETCH(QString, checked);
    FormFixture fx;
    QVERIFY(fx.active);
    const bool grade = touched.startsWith(QLatin1String("mt"));
    fx.toStep(grade ? 2 : 0, false);
    QTest::mouseClick(fx.get(touched), Qt::MouseButton(button));
    QCOMPARE(FormFixture::focusedName(), touched);
    if (touched != checked && button == Qt::LeftButton) {
        fx.form.wizard().anulirClick();
        if (grade)
            fx.toStep(2, false);
    }
    // Enter the group by Tab from the last button before it in the cycle.
    fx.button("next")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FormFixture::focused(), Qt::Key_Tab);
    if (FormFixture::focused()->objectName() == QLatin1String("nazad")) {
        QTest::keyClick(FormFixture::focused(), Qt::Key_Tab);
        QTest::keyClick(FormFixture::focused(), Qt::Key_Tab);
    }
    QCOMPARE(FormFixture::focusedName(), checked);
    QVERIFY(fx.radio(qPrintable(checked))->isChecked());
}

void TestWindowFocus::arrowsMoveAndCheck_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Down to dno") << "dyes" << int(Qt::Key_Down) << "dno";
    QTest::newRow("Up to dyes") << "dno" << int(Qt::Key_Up) << "dyes";
    QTest::newRow("Down to mt2") << "mt1" << int(Qt::Key_Down) << "mt2";
    QTest::newRow("Right to mt3") << "mt2" << int(Qt::Key_Right) << "mt3";
    QTest::newRow("Up to mt3") << "mt4" << int(Qt::Key_Up) << "mt3";
    QTest::newRow("Left to mt1") << "mt2" << int(Qt::Key_Left) << "mt1";
    // Round from the last to the first and back, like the Tab cycle.
    QTest::newRow("Down from mt4 to mt1") << "mt4" << int(Qt::Key_Down) << "mt1";
    QTest::newRow("Up from mt1 to mt4") << "mt1" << int(Qt::Key_Up) << "mt4";
    QTest::newRow("Down from dno to dyes") << "dno" << int(Qt::Key_Down) << "dyes";
}

void TestWindowFocus::arrowsMoveAndCheck() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(from.startsWith(QLatin1String("mt")) ? 2 : 0, false);
    auto* start = fx.get<QRadioButton>(from);
    start->setChecked(true);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(FormFixture::focusedName(), to);
    QVERIFY(fx.get<QRadioButton>(to)->isChecked());
    QVERIFY(!start->isChecked());
}

void TestWindowFocus::enteringEditByKeyboardSelectsAll() {
    FormFixture fx;
    QVERIFY(fx.active);
    fx.toStep(1);
    fx.edit("famk")->setText(QStringLiteral("Петров"));
    fx.edit("imk")->setText(QStringLiteral("Пётр"));
    fx.edit("famk")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(fx.edit("famk"), Qt::Key_Tab);
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("imk"));
    QCOMPARE(fx.edit("imk")->selectedText(), QStringLiteral("Пётр"));
    QTest::keyClick(fx.edit("imk"), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(fx.edit("famk")->selectedText(), QStringLiteral("Петров"));
}

// Alt alone puts the menu bar under the keyboard on "Файл", whatever the desktop's style: the menu
// has no mnemonics, so a style that leaves Alt without that role would leave no key to the menu.
void TestWindowFocus::altOpensMenuBar_data() {
    QTest::addColumn<bool>("styleWithoutAlt");
    QTest::newRow("the application's style") << false;
    QTest::newRow("a style that gives Alt no role") << true;
}

void TestWindowFocus::altOpensMenuBar() {
    QFETCH(bool, styleWithoutAlt);
    const QString styleName = QApplication::style()->name();
    if (styleWithoutAlt) {
        // Qt's common base of styles says no, as Plasma's Breeze does.
        QApplication::setStyle(new QCommonStyle);
        QVERIFY(!QApplication::style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation));
    }
    {
        FormFixture fx;
        QVERIFY(fx.active);
        QTest::keyClick(&fx.form, Qt::Key_Alt);
        QMenuBar* bar = fx.form.menuBar();
        QVERIFY(bar->hasFocus());
        QVERIFY(bar->activeAction() != nullptr);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("Файл"));
        QTest::keyClick(bar, Qt::Key_Escape);
    }
    QApplication::setStyle(styleName);
}

QTEST_MAIN(TestWindowFocus)
#include "tst_window_focus.moc"
