/*
 * Drives the wizard through a fake view that keeps control states, a log of calls and the
 * messages, so no real window is needed. Most tests start from a Counter, which joins the two and
 * resets them, walk it to a step with reach, then click and compare etap, the messages or the log.
 * Entries a test cares about go in after reach, because reach writes names of its own. The table
 * tests take their rows from the function of the same name ending in _data, and the state tests
 * also check brokenInvariant after the command.
 */
#include "fakeview.h"
#include "invariants.h"
#include "purchase/failure.h"
#include "wizard/wizard.h"

#include <QTest>

Q_DECLARE_METATYPE(Control)

namespace {

const QString kDalee = QStringLiteral("Далее");
const QString kGotovo = QStringLiteral("Готово");
// Messages are compared as whole texts, so changing one letter of the wizard's wording fails the
// rows that expect it.
const QString kNoNames = QStringLiteral("Не введены все данные о клиенте !!!");
const QString kNoAmount = QStringLiteral("Введите оплаченную сумму !!!");
const QString kTooLittle =
    QStringLiteral("Оплаченной сумму не достаточно для совершения покупки !!!");

enum class Command { Next, Back, Cancel };

// The window after its creation: the layout's state, then the reset.
struct Counter {
    // Must stay above the wizard: members are built in the order of declaration, and the wizard is
    // given this view when it is built.
    FakeView view;
    Wizard wizard{view};

    Counter() {
        // Amounts are read and printed with this character: "0,00" is a number here and a price
        // shows as "17,1".
        wizard.setSeparator(QLatin1Char(','));
        wizard.anulirClick();
        // The reset logs its own calls; they are dropped so that a test can compare the log of its
        // clicks as a whole.
        view.log.clear();
    }

    void fillNames() {
        view.setText(Control::famk, QStringLiteral("Петров"));
        view.setText(Control::imk, QStringLiteral("Пётр"));
        view.setText(Control::otk, QStringLiteral("Петрович"));
    }

    // Walks forward from step 0 to the given step, with or without the card.
    void reach(int step, bool card) {
        // Without the card step 1 is skipped (0, 2, 3), so reach(1, false) lands on 2 and fails
        // the check below.
        if (!card)
            view.check(Control::dno);
        // With the card, Next refuses to leave step 1 while a name is empty, and the loop below
        // would then never end. Names filled without the card do no harm: that receipt leaves them
        // out.
        fillNames();
        while (wizard.etap < step)
            wizard.nextClick();
        // On a mismatch QCOMPARE records the failure and returns from reach alone; the calling
        // test runs on.
        QCOMPARE(wizard.etap, step);
        view.log.clear();
    }

    void run(Command c) {
        switch (c) {
        case Command::Next:
            wizard.nextClick();
            break;
        case Command::Back:
            wizard.nazadClick();
            break;
        case Command::Cancel:
            wizard.anulirClick();
            break;
        }
    }
};

// A Next button whose shown caption is not quite what was set (as a styled button could show):
// the copies must follow what the button shows.
class DecoratingView : public FakeView {
public:
    // Only the Next button gains the star. A wizard that passed its own text on to the menu item
    // and hints, instead of reading the button back, would leave them without it.
    void setCaption(Control control, const QString& caption) override {
        FakeView::setCaption(control,
                             control == Control::next ? caption + QLatin1Char('*') : caption);
    }
};

} // namespace

// Lets Command travel in a test column. It stands after the unnamed namespace because the macro
// specialises a global template, and before the first use of the type as a column.
Q_DECLARE_METATYPE(Command)

class TestWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelRunsItsStepsInOrder();
    void nextCaptionIsCopiedFromTheButton();
    void captionsFollowTheStep();
    void stateTable_data();
    void stateTable();
    void cancelForgetsEverything_data();
    void cancelForgetsEverything();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void eachReceiptIsComputedAfresh();
    void receiptHasTheNamesAsTyped();
    void fullStopSeparator();
};

void TestWizard::cancelRunsItsStepsInOrder() {
    FakeView view;
    Wizard wizard(view);
    // Set directly, with no clicks before it, so the log holds the calls of Cancel and nothing
    // else.
    wizard.etap = 2;
    wizard.anulirClick();
    // The order is part of the check: pages, then entries, then buttons with their menu items,
    // then captions. The caption of Next has to come before its three copies, since they are read
    // from the button and would otherwise repeat the old text.
    const QStringList expected = {
        "show menu1",          "hide menu2",         "hide menu3",
        "hide menu4",          "check dyes",         "clear famk",
        "clear imk",           "clear otk",          "check mt1",
        "clear sum",           "disable nazad",      "disable N3",
        "disable anulir",      "disable N5",         "setCaption next Далее",
        "setCaption N2 Далее", "setHint next Далее", "setHint N2 Далее"};
    QCOMPARE(view.log, expected);
    QCOMPARE(wizard.etap, 0);
    QCOMPARE(brokenInvariant(view, wizard.etap), QString());
}

void TestWizard::nextCaptionIsCopiedFromTheButton() {
    DecoratingView view;
    Wizard wizard(view);
    wizard.anulirClick();
    for (const QString& shown : {kDalee + '*'}) {
        QCOMPARE(view.caption(Control::N2), shown);
        QCOMPARE(view.hint(Control::next), shown);
        QCOMPARE(view.hint(Control::N2), shown);
    }
    // The names are still empty here, so the walk goes without the card: two clicks lead 0, 2, 3.
    view.check(Control::dno);
    wizard.nextClick();
    wizard.nextClick();
    QCOMPARE(wizard.etap, 3);
    QCOMPARE(view.caption(Control::N2), kGotovo + '*');
    QCOMPARE(view.hint(Control::N2), kGotovo + '*');
}

void TestWizard::captionsFollowTheStep() {
    Counter counter;
    counter.reach(2, false);
    counter.wizard.nextClick();
    // Only what differs between steps 2 and 3 is touched: the two pages and the caption with its
    // copies. Back and Cancel are enabled on both steps, so no call for them may appear.
    QCOMPARE(counter.view.log,
             QStringList({"hide menu3", "show menu4", "setCaption next Готово",
                          "setCaption N2 Готово", "setHint next Готово", "setHint N2 Готово"}));
    counter.view.log.clear();
    counter.wizard.nazadClick();
    QCOMPARE(counter.view.log,
             QStringList({"hide menu4", "show menu3", "setCaption next Далее",
                          "setCaption N2 Далее", "setHint next Далее", "setHint N2 Далее"}));
}

void TestWizard::stateTable_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message");
    const QStringList full = {"Петров", "Пётр", "Петрович"};
    // A null text, which differs from an empty one: stateTable takes null to mean that no message
    // is expected at all.
    const QString none;
    const auto row = [&](const char* name, int from, bool card, const QStringList& names,
                         const QString& amount, Command command, int to, const QString& message) {
        QTest::newRow(name) << from << card << names << amount << command << to << message;
    };
    row("0 next card", 0, true, full, "", Command::Next, 1, none);
    row("0 next plain", 0, false, full, "", Command::Next, 2, none);
    row("0 back", 0, true, full, "", Command::Back, 0, none);
    row("0 cancel", 0, true, full, "", Command::Cancel, 0, none);
    row("1 next names", 1, true, full, "", Command::Next, 2, none);
    // A blank counts as a name; only an empty field is refused.
    row("1 next blanks", 1, true, {" ", " ", " "}, "", Command::Next, 2, none);
    row("1 next no surname", 1, true, {"", "Пётр", "Петрович"}, "", Command::Next, 1, kNoNames);
    row("1 next no first name", 1, true, {"Петров", "", "Петрович"}, "", Command::Next, 1,
        kNoNames);
    row("1 next no patronymic", 1, true, {"Петров", "Пётр", ""}, "", Command::Next, 1, kNoNames);
    row("1 back", 1, true, full, "", Command::Back, 0, none);
    row("1 cancel", 1, true, full, "", Command::Cancel, 0, none);
    row("2 next", 2, true, full, "", Command::Next, 3, none);
    row("2 back card", 2, true, full, "", Command::Back, 1, none);
    row("2 back plain", 2, false, full, "", Command::Back, 0, none);
    row("2 cancel", 2, false, full, "", Command::Cancel, 0, none);
    row("3 next empty", 3, true, full, "", Command::Next, 3, kNoAmount);
    row("3 next 0", 3, true, full, "0", Command::Next, 3, kTooLittle);
    row("3 next 000", 3, true, full, "000", Command::Next, 3, kTooLittle);
    row("3 next 0,00", 3, false, full, "0,00", Command::Next, 3, kTooLittle);
    // A comma with no digits reads as zero, so it is too little and not a conversion failure.
    row("3 next lone comma", 3, false, full, ",", Command::Next, 3, kTooLittle);
    row("3 next negative", 3, false, full, "-5", Command::Next, 3, kTooLittle);
    // Blanks around the number are ignored in reading it; this too is zero.
    row("3 next blank amount", 3, false, full, " 0 ", Command::Next, 3, kTooLittle);
    // Grade 80 costs 19, less 10% is 17,1. 500 / 17,1 gives 29 whole litres for 495,9, which
    // leaves 4,1 in change.
    row("3 next card receipt", 3, true, full, "500", Command::Next, 3,
        "Фамилия: Петров\r\nИмя: Пётр\r\nОтчество: Петрович\r\nОплаченная сумма: 500 руб.\r\n"
        "Марка топлива: 80\r\nСтоимость 1 литра со скидкой 10%: 17,1 руб.\r\n"
        "Количество литров: 29\r\nСдача: 4,1 руб.\r\n");
    // Anything above zero gets a receipt, even when it buys no whole litre: 0,5 against a price of
    // 19 gives 0 litres and all of it back. The digit missing before the comma is printed as 0.
    row("3 next plain receipt", 3, false, full, ",5", Command::Next, 3,
        "Оплаченная сумма: 0,5 руб.\r\nМарка топлива: 80\r\nСтоимость 1 литра: 19 руб.\r\n"
        "Количество литров: 0\r\nСдача: 0,5 руб.\r\n");
    row("3 next 5,", 3, false, full, "5,", Command::Next, 3,
        "Оплаченная сумма: 5 руб.\r\nМарка топлива: 80\r\nСтоимость 1 литра: 19 руб.\r\n"
        "Количество литров: 0\r\nСдача: 5 руб.\r\n");
    row("3 back", 3, true, full, "500", Command::Back, 2, none);
    row("3 cancel", 3, true, full, "500", Command::Cancel, 0, none);
}

void TestWizard::stateTable() {
    QFETCH(int, from);
    QFETCH(bool, card);
    QFETCH(QStringList, names);
    QFETCH(QString, amount);
    QFETCH(Command, command);
    QFETCH(int, to);
    QFETCH(QString, message);
    Counter counter;
    // The row's entries are set only after the walk. Set earlier, they would be overwritten by the
    // names reach fills in, or an empty name would hold the walk on step 1.
    counter.reach(from, card);
    counter.view.setText(Control::famk, names.at(0));
    counter.view.setText(Control::imk, names.at(1));
    counter.view.setText(Control::otk, names.at(2));
    counter.view.setText(Control::sum, amount);
    counter.run(command);
    QCOMPARE(counter.wizard.etap, to);
    QCOMPARE(brokenInvariant(counter.view, counter.wizard.etap), QString());
    // The whole list is compared, so a second message, or one where none belongs, fails as well.
    QCOMPARE(counter.view.messages, message.isNull() ? QStringList() : QStringList{message});
    if (command != Command::Cancel) {
        // Only Cancel forgets what was entered.
        QCOMPARE(counter.view.text(Control::famk), names.at(0));
        QCOMPARE(counter.view.text(Control::sum), amount);
        QCOMPARE(counter.view.isChecked(Control::dyes), card);
    }
}

void TestWizard::cancelForgetsEverything_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("card");
    for (int step = 0; step < 4; ++step) {
        for (bool card : {true, false}) {
            // Step 1 is never reached without the card, which leaves seven rows of the eight
            // combinations.
            if (step == 1 && !card)
                continue;
            QTest::addRow("step %d, %s", step, card ? "card" : "plain") << step << card;
        }
    }
}

void TestWizard::cancelForgetsEverything() {
    QFETCH(int, from);
    QFETCH(bool, card);
    Counter counter;
    counter.reach(from, card);
    // Moves the choice and the amount off their reset values, so that Cancel has something to
    // undo; the names were filled by reach.
    counter.view.check(Control::mt3);
    counter.view.setText(Control::sum, QStringLiteral("123"));
    counter.wizard.anulirClick();
    QCOMPARE(counter.wizard.etap, 0);
    QVERIFY(counter.view.isChecked(Control::dyes));
    QVERIFY(!counter.view.isChecked(Control::dno));
    QVERIFY(counter.view.isChecked(Control::mt1));
    QVERIFY(!counter.view.isChecked(Control::mt3));
    for (Control edit : {Control::famk, Control::imk, Control::otk, Control::sum})
        QVERIFY2(counter.view.text(edit).isEmpty(), qPrintable(controlName(edit)));
    QCOMPARE(brokenInvariant(counter.view, counter.wizard.etap), QString());
}

void TestWizard::failuresChangeNothing_data() {
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("1,,2") << true << "1,,2"
                          << "'1,,2' is not a valid floating point value";
    QTest::newRow("full stop") << false << "100.5"
                               << "'100.5' is not a valid floating point value";
    QTest::newRow("pasted minus blank") << false << "- 5"
                                        << "'- 5' is not a valid floating point value";
    // The largest double is about 1,8E308, so 2E308 overflows whether it is written out in digits
    // or with an exponent.
    QTest::newRow("2 and 308 zeros, card")
        << true << "2" + QString(308, u'0') << "Floating point overflow";
    QTest::newRow("2E308, plain") << false << "2E308"
                                  << "Floating point overflow";
}

void TestWizard::failuresChangeNothing() {
    QFETCH(bool, card);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    Counter counter;
    counter.reach(3, card);
    counter.view.setText(Control::sum, amount);
    // Taken after the amount is entered, so any difference found later comes from the failed
    // click.
    const FakeView before = counter.view;
    try {
        counter.wizard.nextClick();
        // Reached only when the click throws nothing; QFAIL then leaves the test.
        QFAIL("no failure");
    } catch (const Failure& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(counter.wizard.etap, 3);
    QVERIFY(counter.view == before);
    // Corrected, the next "Готово" gives a receipt.
    counter.view.setText(Control::sum, QStringLiteral("100"));
    counter.wizard.nextClick();
    // One message in all: the receipt just given. The failed click added none.
    QCOMPARE(counter.view.messages.size(), 1);
    QVERIFY(counter.view.messages.first().startsWith(card ? "Фамилия: "
                                                          : "Оплаченная сумма: 100 руб."));
}

void TestWizard::eachReceiptIsComputedAfresh() {
    Counter counter;
    counter.reach(3, false);
    counter.view.setText(Control::sum, QStringLiteral("100"));
    counter.wizard.nextClick();
    // The grade is changed while still on step 3, so the second receipt has to read the choices
    // again rather than reuse the first result.
    counter.view.check(Control::mt4);
    counter.wizard.nextClick();
    QCOMPARE(counter.view.messages.size(), 2);
    QVERIFY(counter.view.messages.at(0).contains("Марка топлива: 80\r\n"));
    QVERIFY(counter.view.messages.at(1).contains("Марка топлива: ДТ\r\n"));
    // 100 at 18 a litre gives 5 litres for 90 and 10 in change.
    QVERIFY(counter.view.messages.at(1).contains("Количество литров: 5\r\nСдача: 10 руб.\r\n"));
    // A receipt without the card has five lines. Had the second been appended to the first, ten
    // would be counted.
    QCOMPARE(counter.view.messages.at(1).count("\r\n"), 5);
}

void TestWizard::receiptHasTheNamesAsTyped() {
    Counter counter;
    counter.reach(3, true);
    // Changed after step 1 has been passed: the receipt takes the fields as they are at the click.
    // The two blanks expected after the label are its own and the one typed.
    counter.view.setText(Control::famk, QStringLiteral(" Сидоров "));
    // Markup and a format mark must come out as plain characters, neither interpreted nor
    // replaced.
    counter.view.setText(Control::imk, QStringLiteral("<b>%s</b>"));
    counter.view.setText(Control::sum, QStringLiteral("18"));
    counter.wizard.nextClick();
    QVERIFY(counter.view.messages.first().startsWith(
        "Фамилия:  Сидоров \r\nИмя: <b>%s</b>\r\nОтчество: Петрович\r\n"));
}

void TestWizard::fullStopSeparator() {
    Counter counter;
    // Replaces the comma set by Counter. From here a comma is refused and the full stop serves
    // both for reading and for printing.
    counter.wizard.setSeparator(QLatin1Char('.'));
    counter.reach(3, false);
    counter.view.setText(Control::sum, QStringLiteral("100,5"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, counter.wizard.nextClick());
    counter.view.setText(Control::sum, QStringLiteral("100.5"));
    counter.wizard.nextClick();
    QVERIFY(counter.view.messages.first().contains("Оплаченная сумма: 100.5 руб.\r\n"));
    // 100.5 at 19 a litre gives 5 litres for 95, leaving 5.5.
    QVERIFY(counter.view.messages.first().contains("Сдача: 5.5 руб.\r\n"));
}

QTEST_GUILESS_MAIN(TestWizard)
#include "tst_wizard.moc"
