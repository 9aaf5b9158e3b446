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

// When something happened, as two readings of one clock: it had not happened at `before` and had
// at `after`. The time between two such moments was at least `shortest` and at most `longest`,
// however late the polling saw them: a lower bound is checked against the longest it can have
// been and an upper bound against the shortest, so that a slow machine never fails either.
struct Moment {
    qint64 before = -1;
    qint64 after = -1;
    bool seen() const { return after >= 0; }
};

qint64 longest(const Moment& from, const Moment& to) {
    return to.after - from.before;
}

qint64 shortest(const Moment& from, const Moment& to) {
    return to.before - from.after;
}

// The moment of an act of the test's own, such as a hover whose event starts Qt's timer.
Moment around(const QElapsedTimer& clock, const std::function<void()>& act) {
    Moment moment;
    moment.before = clock.elapsed();
    act();
    moment.after = clock.elapsed();
    return moment;
}

// The moment the condition came to hold, polled while the events are processed; not seen after
// the timeout. Nothing changes between a poll and the clock's reading: the events run only inside
// the wait.
Moment momentWhen(const QElapsedTimer& clock, const std::function<bool()>& condition, int timeout) {
    Moment moment;
    const qint64 end = clock.elapsed() + timeout;
    while (!condition()) {
        moment.before = clock.elapsed();
        if (moment.before > end)
            return moment;
        QTest::qWait(5);
    }
    moment.after = clock.elapsed();
    return moment;
}

Moment momentWhen(const std::function<bool()>& condition, int timeout) {
    QElapsedTimer clock;
    clock.start();
    return momentWhen(clock, condition, timeout);
}

bool tipShows(const QString& text) {
    return QToolTip::isVisible() && QToolTip::text() == text;
}

QByteArray took(const char* what, qint64 msecs) {
    return QStringLiteral("%1 after %2 ms").arg(QLatin1String(what)).arg(msecs).toUtf8();
}

} // namespace

void TestWindowHints::init() {
    fx = std::make_unique<FormFixture>();
    QVERIFY(fx->active);
    QVERIFY(!QToolTip::isVisible());
}

// Waits out a hint that still shows, so that the next test's hint is not one shown "at once".
void TestWindowHints::cleanup() {
    QVERIFY(momentWhen([] { return !QToolTip::isVisible(); }, 5000).seen());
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
    QElapsedTimer clock;
    clock.start();
    // Qt starts the hint's timer inside the hover, and its hiding timer as it shows the hint.
    const Moment hovered = around(clock, [&] { hover(*fx, fx->get(control)); });

    // Qt's timers may fire up to 5 % early; a busy machine makes them late, so the upper bound is
    // loose and the exact delays are checked on the controls' style below.
    const auto showsHint = [&] { return tipShows(hint); };
    const Moment shown = momentWhen(clock, showsHint, 3000);
    QVERIFY2(shown.seen(), "the hint never showed");
    QVERIFY2(longest(hovered, shown) >= 450, took("showed", longest(hovered, shown)));

    const auto noHint = [] { return !QToolTip::isVisible(); };
    const Moment hidden = momentWhen(clock, noHint, 8000);
    QVERIFY2(hidden.seen(), "the hint never hid");
    QVERIFY2(longest(shown, hidden) >= 2300, took("hid", longest(shown, hidden)));
    QVERIFY2(shortest(shown, hidden) <= 4500, took("hid", shortest(shown, hidden)));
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
    QElapsedTimer clock;
    clock.start();
    hover(*fx, fx->button("vihod"));
    const auto showsExitHint = [] { return tipShows(QStringLiteral("Выход из программы")); };
    QVERIFY(momentWhen(clock, showsExitHint, 2000).seen());

    // Onto the next button while the first hint shows: its hint at once.
    QVERIFY(QToolTip::isVisible());
    const Moment moved = around(clock, [&] { hover(*fx, fx->button("next")); });
    const auto showsNextHint = [] { return tipShows(QStringLiteral("Далее")); };
    const Moment atOnce = momentWhen(clock, showsNextHint, 2000);
    QVERIFY(atOnce.seen());
    QVERIFY2(shortest(moved, atOnce) < 400, took("showed", shortest(moved, atOnce)));

    // Once it has gone, and Qt's time for showing the next one at once with it, the next one
    // waits its delay again.
    const auto noHint = [] { return !QToolTip::isVisible(); };
    QVERIFY(momentWhen(clock, noHint, 5000).seen());
    QTest::qWait(200);
    const Moment back = around(clock, [&] { hover(*fx, fx->button("vihod")); });
    const Moment again = momentWhen(clock, showsExitHint, 2000);
    QVERIFY(again.seen());
    QVERIFY2(longest(back, again) >= 450, took("showed", longest(back, again)));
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
