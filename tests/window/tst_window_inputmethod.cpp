#include "formfixture.h"

#include <QInputMethodQueryEvent>
#include <QtTest>

// What the controls tell an input method (an on-screen keyboard reads it through the platform's
// text input): the amount field takes a number, the names take what the person types, with
// nothing predicted and no capital letter added. They ask the focus object, as the platform does,
// with an input method query.
class TestWindowInputMethod : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void hints_data();
    void hints();
    void noHintsElsewhere_data();
    void noHintsElsewhere();
    void amountStillFiltered_data();
    void amountStillFiltered();

private:
    std::unique_ptr<FormFixture> fx;
};

namespace {

// The focus object's answer to an input method query, as the platform asks it.
QVariant query(Qt::InputMethodQuery what) {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr)
        return {};
    QInputMethodQueryEvent event(what);
    QCoreApplication::sendEvent(focus, &event);
    return event.value(what);
}

Qt::InputMethodHints hintsQueried() {
    return Qt::InputMethodHints(query(Qt::ImHints).toInt());
}

} // namespace

void TestWindowInputMethod::init() {
    fx = std::make_unique<FormFixture>();
    QVERIFY(fx->active);
}

void TestWindowInputMethod::hints_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("step");
    QTest::addColumn<Qt::InputMethodHints>("hints");
    const Qt::InputMethodHints name = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    QTest::newRow("surname") << "famk" << 1 << name;
    QTest::newRow("first name") << "imk" << 1 << name;
    QTest::newRow("patronymic") << "otk" << 1 << name;
    QTest::newRow("amount") << "sum" << 3
                            << (Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
}

// Each field, on its own page with the focus in it, says it takes input and with which hints.
void TestWindowInputMethod::hints() {
    QFETCH(QString, field);
    QFETCH(int, step);
    QFETCH(Qt::InputMethodHints, hints);
    fx->toStep(step);
    QLineEdit* edit = fx->get<QLineEdit>(field);
    QCOMPARE(edit->inputMethodHints(), hints);
    edit->setFocus(Qt::MouseFocusReason);
    QCOMPARE(FormFixture::focusedName(), field);
    QCOMPARE(query(Qt::ImEnabled).toBool(), true);
    QCOMPARE(hintsQueried(), hints);
    // Nothing that would make a keyboard offer letters for the amount, or change a name's case.
    QVERIFY(!(hintsQueried() & (Qt::ImhPreferUppercase | Qt::ImhPreferLowercase |
                                Qt::ImhUppercaseOnly | Qt::ImhLowercaseOnly)));
}

void TestWindowInputMethod::noHintsElsewhere_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("step");
    QTest::newRow("with the card") << "dyes" << 0;
    QTest::newRow("without the card") << "dno" << 0;
    QTest::newRow("a grade") << "mt1" << 2;
    QTest::newRow("Далее") << "next" << 1;
    QTest::newRow("Назад") << "nazad" << 2;
    QTest::newRow("Выход") << "vihod" << 0;
}

// The pages' other controls take no text: an input method is told so by the focus object.
void TestWindowInputMethod::noHintsElsewhere() {
    QFETCH(QString, control);
    QFETCH(int, step);
    fx->toStep(step);
    QWidget* widget = fx->get(control);
    widget->setFocus(Qt::MouseFocusReason);
    QCOMPARE(FormFixture::focusedName(), control);
    QCOMPARE(query(Qt::ImEnabled).toBool(), false);
    QCOMPARE(widget->inputMethodHints(), Qt::ImhNone);
}

void TestWindowInputMethod::amountStillFiltered_data() {
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("left");
    QTest::newRow("an amount with the comma") << "500,5"
                                              << "500,5";
    QTest::newRow("the minus a number's keyboard offers") << "-5"
                                                          << "5";
    QTest::newRow("the full stop") << "12.5"
                                   << "125";
}

// The hint says "a number", which an input method may write with a sign or a full stop; the
// amount field's own filter still keeps to the digits and the comma.
void TestWindowInputMethod::amountStillFiltered() {
    QFETCH(QString, committed);
    QFETCH(QString, left);
    fx->toStep(3);
    QLineEdit* sum = fx->edit("sum");
    sum->setFocus(Qt::MouseFocusReason);
    QInputMethodEvent event;
    event.setCommitString(committed);
    QCoreApplication::sendEvent(sum, &event);
    QCOMPARE(sum->text(), left);
}

QTEST_MAIN(TestWindowInputMethod)
#include "tst_window_inputmethod.moc"
