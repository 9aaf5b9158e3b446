#include "formfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QStyle>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <functional>

// Tooltips: a control's own hint 500 ms after the mouse rests on it, for 2500 ms; at once on the
// next control while one shows; none on a disabled button, a group box, a label or the window.
class TestWindowHints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hintAfterDelayForTime_data();
    void hintAfterDelayForTime();
    void delaysOnEveryHintedControl();
    void noHint_data();
    void noHint();
    void nextHintAtOnceWhileOneShows();
    void menuItemsShowNoHint();

private:
    std::unique_ptr<FormFixture> fx;
};

namespace {

// Milliseconds until the condition holds, or -1 after the timeout.
int msecsUntil(const std::function<bool()>& condition, int timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout)
            return -1;
        QTest::qWait(5);
    }
    return int(clock.elapsed());
}

bool tipShows(const QString& text) {
    return QToolTip::isVisible() && QToolTip::text() == text;
}

} // namespace

void TestWindowHints::init() {
    fx = std::make_unique<FormFixture>();
    QVERIFY(fx->active);
    QVERIFY(!QToolTip::isVisible());
}

// Waits out a hint that still shows, so that the next test's hint is not one shown "at once".
void TestWindowHints::cleanup() {
    QVERIFY(msecsUntil([] { return !QToolTip::isVisible(); }, 5000) >= 0);
    QTest::qWait(150);
    fx.reset();
}

static void hover(FormFixture& fx, QWidget* control, QPoint at = {}) {
    if (at.isNull())
        at = control->rect().center();
    QTest::mouseMove(fx.form.windowHandle(), control->mapTo(&fx.form, at));
}

void TestWindowHints::hintAfterDelayForTime_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("radio button") << 2 << "mt2"
                                  << QStringLiteral("марка бензина 92 - 20 руб. за 1 литр");
    QTest::newRow("edit field") << 1 << "famk" << QStringLiteral("Введите Фамилию клиента");
    QTest::newRow("push button") << 0 << "vihod" << QStringLiteral("Выход из программы");
    // The hint of Next follows its caption.
    QTest::newRow("Готово") << 3 << "next" << QStringLiteral("Готово");
}

void TestWindowHints::hintAfterDelayForTime() {
    QFETCH(int, step);
    QFETCH(QString, control);
    QFETCH(QString, hint);
    fx->toStep(step);
    hover(*fx, fx->get(control));

    // Qt's timers may fire up to 5 % early; a busy machine makes them late, so the upper bounds
    // are loose and the exact delays are checked on the controls' style below.
    const int shown = msecsUntil([&] { return tipShows(hint); }, 3000);
    QVERIFY2(shown >= 0, "the hint never showed");
    QVERIFY2(shown >= 450, qPrintable(QStringLiteral("showed after %1 ms").arg(shown)));

    const int hidden = msecsUntil([] { return !QToolTip::isVisible(); }, 8000);
    QVERIFY2(hidden >= 2300, qPrintable(QStringLiteral("hid after %1 ms").arg(hidden)));
    QVERIFY2(hidden <= 4500, qPrintable(QStringLiteral("hid after %1 ms").arg(hidden)));
}

// Qt takes both delays from the style of the control under the mouse, so every hinted control
// must carry them.
void TestWindowHints::delaysOnEveryHintedControl() {
    for (QWidget* control : fx->form.findChildren<QWidget*>()) {
        if (control->toolTip().isEmpty())
            continue;
        QStyle* style = control->style();
        QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, control), 500);
        QCOMPARE(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, control), 2500);
    }
}

void TestWindowHints::noHint_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("disabled Назад") << 0 << "nazad" << QPoint();
    QTest::newRow("disabled Анулировать") << 0 << "anulir" << QPoint();
    QTest::newRow("label") << 1 << "lfamk" << QPoint();
    QTest::newRow("group box") << 0 << "menu1" << QPoint(20, 40);
    QTest::newRow("group box title") << 2 << "menu3" << QPoint(20, 3);
    QTest::newRow("window") << 0 << "canvas" << QPoint(20, 265);
}

void TestWindowHints::noHint() {
    QFETCH(int, step);
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    fx->toStep(step);
    QWidget* target = fx->get(control);
    hover(*fx, target, at);
    QCOMPARE(fx->form.childAt(target->mapTo(&fx->form, at.isNull() ? target->rect().center() : at)),
             target);
    QTest::qWait(1000);
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
}

void TestWindowHints::nextHintAtOnceWhileOneShows() {
    hover(*fx, fx->button("vihod"));
    QVERIFY(msecsUntil([] { return tipShows(QStringLiteral("Выход из программы")); }, 2000) >= 0);
    QTest::qWait(300);
    QVERIFY(QToolTip::isVisible());

    // Onto the next button while the first hint shows: its hint at once.
    hover(*fx, fx->button("next"));
    const int atOnce = msecsUntil([] { return tipShows(QStringLiteral("Далее")); }, 2000);
    QVERIFY(atOnce >= 0);
    QVERIFY2(atOnce < 400, qPrintable(QStringLiteral("showed after %1 ms").arg(atOnce)));

    // Once it has gone, the next one waits its delay again.
    QVERIFY(msecsUntil([] { return !QToolTip::isVisible(); }, 5000) >= 0);
    QTest::qWait(200);
    hover(*fx, fx->button("vihod"));
    const int again =
        msecsUntil([] { return tipShows(QStringLiteral("Выход из программы")); }, 2000);
    QVERIFY2(again >= 450, qPrintable(QStringLiteral("showed after %1 ms").arg(again)));
}

// The menu items have hints for a status line, which the window does not have.
void TestWindowHints::menuItemsShowNoHint() {
    QMenuBar* bar = fx->form.menuBar();
    for (const char* name : {"N8", "N9", "N10"}) {
        auto* item = fx->get<QAction>(QLatin1String(name));
        hover(*fx, bar, bar->actionGeometry(item).center());
        QTest::qWait(1000);
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    }
}

QTEST_MAIN(TestWindowHints)
#include "tst_window_hints.moc"
