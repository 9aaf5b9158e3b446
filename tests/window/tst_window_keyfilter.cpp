/*
 * Sends synthetic key events to the amount field "sum" and compares the text that is left in it.
 * Each run, one per data row, starts in init() with a new form at step 3 and the focus in that
 * field. type() then delivers characters one at a time, and a test may add a special key, a Ctrl
 * combination or a paste. The last test goes to step 1 and types into a name field instead.
 */
#include "formfixture.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QtTest>

// The amount field's key filter: typed characters other than the digits, the comma and backspace
// never reach the field; keys without a character, and pasting, are not filtered.
class TestWindowKeyFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void typing_data();
    void typing();
    void editingKeys_data();
    void editingKeys();
    void controlKeysDoNothing_data();
    void controlKeysDoNothing();
    void pastingIsNotFiltered_data();
    void pastingIsNotFiltered();
    void tabStillLeavesTheField();
    void otherFieldsAreNotFiltered();

private:
    std::unique_ptr<FormFixture> fx;
    // Borrowed from the form inside fx, so it is valid only until init() replaces fx and has to be
    // looked up again each time.
    QLineEdit* sum = nullptr;
};

void TestWindowKeyFilter::init() {
    fx = std::make_unique<FormFixture>();
    QVERIFY(fx->active);
    // The page has to be open before setFocus(), since a hidden field cannot take the focus.
    fx->toStep(3);
    sum = fx->edit("sum");
    sum->setFocus(Qt::TabFocusReason);
    QCOMPARE(FormFixture::focused(), sum);
}

// Each character typed as its own key press, with the text the key produces.
static void type(QWidget* widget, const QString& text) {
    // With Key_unknown as the code, only the text tells one key from another, and a QString can
    // carry characters such as "р" or "٣".
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// "typed" goes in key by key and "left" must remain. "12.5" loses its full stop and becomes "125",
// while "1,,2" stays, because single characters are judged and not whether the result is a number.
void TestWindowKeyFilter::typing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("full stop") << "12.5"
                               << "125";
    QTest::newRow("minus") << "-5"
                           << "5";
    QTest::newRow("plus, blank, exponent") << "+1 e3"
                                           << "13";
    QTest::newRow("commas stay") << "1,,2"
                                 << "1,,2";
    QTest::newRow("every digit") << "0123456789,"
                                 << "0123456789,";
    QTest::newRow("letters") << QStringLiteral("5руб.x") << "5";
    // QChar::isDigit() is true for these foreign digits as well, so a filter built on it would let
    // them through.
    QTest::newRow("other scripts' digits") << QStringLiteral("1٣۴२") << "1";
    QTest::newRow("Enter and Escape") << "7\r\x1b\n"
                                      << "7";
}

void TestWindowKeyFilter::typing() {
    QFETCH(QString, typed);
    QFETCH(QString, left);
    type(sum, typed);
    QCOMPARE(sum->text(), left);
}

void TestWindowKeyFilter::editingKeys_data() {
    QTest::addColumn<bool>("home");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("after");
    // Keys without a character edit as usual. Backspace carries its character, which passes;
    // Delete carries DEL on X11 and deletes all the same. "9" is typed after each, from "124".
    QTest::newRow("Left") << false << int(Qt::Key_Left) << QString() << "1294";
    QTest::newRow("Home") << false << int(Qt::Key_Home) << QString() << "9124";
    QTest::newRow("End") << true << int(Qt::Key_End) << QString() << "1249";
    QTest::newRow("Backspace") << false << int(Qt::Key_Backspace) << QStringLiteral("\b") << "129";
    QTest::newRow("Delete") << true << int(Qt::Key_Delete) << QString() << "924";
    QTest::newRow("Delete with DEL")
        << true << int(Qt::Key_Delete) << QStringLiteral("\x7f") << "924";
}

// The caret starts behind "124", or in front of it when "home" is set. Left puts it between 2 and
// 4, so the 9 gives "1294"; Delete at the front leaves "24", and the 9 makes "924".
void TestWindowKeyFilter::editingKeys() {
    QFETCH(bool, home);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(QString, after);
    type(sum, QStringLiteral("124"));
    if (home)
        QTest::keyClick(sum, Qt::Key_Home);
    // sendKeyEvent() delivers exactly the given text, so Delete can be sent once without text and
    // once with DEL.
    QTest::sendKeyEvent(QTest::Click, sum, Qt::Key(key), keyText, Qt::NoModifier);
    type(sum, QStringLiteral("9"));
    QCOMPARE(sum->text(), after);
}

void TestWindowKeyFilter::controlKeysDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    // As X11 delivers them (the control character) and as a test tool may (the letter).
    for (auto [letter, name] : {std::pair{'A', "A"}, std::pair{'C', "C"}, std::pair{'V', "V"},
                                std::pair{'X', "X"}, std::pair{'Z', "Z"}}) {
        // For 'C' the key is Key_A + 2, the control character is 3 and the letter is 67 + 32 = 99,
        // "c".
        const int key = Qt::Key_A + (letter - 'A');
        QTest::addRow("Ctrl+%s control character", name)
            << key << QString(QChar(char16_t(letter - 'A' + 1)));
        QTest::addRow("Ctrl+%s letter", name) << key << QString(QChar(char16_t(letter + 32)));
    }
}

void TestWindowKeyFilter::controlKeysDoNothing() {
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("77"));
    type(sum, QStringLiteral("12"));
    // An edit to undo, and the whole text selected, so that every one of them would show.
    type(sum, QStringLiteral("3"));
    sum->selectAll();

    QTest::sendKeyEvent(QTest::Click, sum, Qt::Key(key), keyText, Qt::ControlModifier);

    QCOMPARE(sum->text(), QStringLiteral("123"));
    QCOMPARE(sum->selectedText(), QStringLiteral("123"));
    QCOMPARE(clipboard->text(), QStringLiteral("77"));
    // Ctrl+A selected nothing new either: a click deselects, Ctrl+A must not select again.
    sum->deselect();
    QTest::sendKeyEvent(QTest::Click, sum, Qt::Key(key), keyText, Qt::ControlModifier);
    QVERIFY(!sum->hasSelectedText());
}

void TestWindowKeyFilter::pastingIsNotFiltered_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Shift+Insert") << "Shift+Insert";
    QTest::newRow("context menu") << "context menu";
}

void TestWindowKeyFilter::pastingIsNotFiltered() {
    QFETCH(QString, how);
    const QString pasted = QStringLiteral("-4.5e1 x");
    // Has to be set before the context menu is created, because QLineEdit decides at that moment
    // whether Paste is enabled.
    QGuiApplication::clipboard()->setText(pasted);
    type(sum, QStringLiteral("1"));
    if (how == QLatin1String("Shift+Insert")) {
        QTest::keyClick(sum, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        std::unique_ptr<QMenu> menu(sum->createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* item : menu->actions()) {
            // Only the start is compared, as the shortcut may follow the caption. The match relies
            // on Qt's untranslated English text.
            if (item->text().startsWith(QLatin1String("&Paste")))
                paste = item;
        }
        QVERIFY(paste != nullptr);
        QVERIFY(paste->isEnabled());
        paste->trigger();
    }
    // Typing would drop the minus, the full stop, the "e" and the blank; here all of them must
    // arrive, giving "1-4.5e1 x".
    QCOMPARE(sum->text(), QStringLiteral("1") + pasted);
}

void TestWindowKeyFilter::tabStillLeavesTheField() {
    type(sum, QStringLiteral("5"));
    QTest::keyClick(sum, Qt::Key_Tab);
    // The filter must leave focus movement alone: Tab goes on to the next control in the tab order
    // and adds nothing to the text.
    QCOMPARE(FormFixture::focusedName(), QStringLiteral("vihod"));
    QTest::keyClick(FormFixture::focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FormFixture::focused(), sum);
    QCOMPARE(sum->text(), QStringLiteral("5"));
}

void TestWindowKeyFilter::otherFieldsAreNotFiltered() {
    fx->toStep(1);
    QLineEdit* famk = fx->edit("famk");
    famk->setFocus(Qt::TabFocusReason);
    type(famk, QStringLiteral("Ли-Ян 2."));
    // Typed into "sum", the same text would leave only "2".
    QCOMPARE(famk->text(), QStringLiteral("Ли-Ян 2."));
}

QTEST_MAIN(TestWindowKeyFilter)
#include "tst_window_keyfilter.moc"
