#include "formfixture.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QScrollBar>
#include <QtTest>

// In a window larger than the form in both directions (a till's full screen, a maximised window)
// the form stands in the middle at its designed size; otherwise it keeps its designed place.
class TestWindowCentring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formPlace_data();
    void formPlace();
    void maximised();
};

namespace {

void checkControlsAsDesigned(FormFixture& fx) {
    QCOMPARE(fx.get<QGroupBox>(QStringLiteral("menu1"))->geometry(), QRect(8, 8, 385, 241));
    QCOMPARE(fx.button("vihod")->geometry(), QRect(320, 256, 73, 25));
}

} // namespace

void TestWindowCentring::formPlace_data() {
    // The client sizes the window goes through; the last one is checked.
    QTest::addColumn<QList<QSize>>("clients");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolls");

    // The designed client area is 400 by 292 under the menu bar.
    const QSize designed(400, 292);
    QTest::newRow("designed") << QList<QSize>{designed} << QPoint(0, 0) << designed << false;
    QTest::newRow("larger") << QList<QSize>{QSize(1000, 700)} << QPoint(300, 204) << designed
                            << false;
    QTest::newRow("a pixel larger")
        << QList<QSize>{QSize(401, 293)} << QPoint(0, 0) << designed << false;
    // Larger in one direction only: the form grows with the window, as designed.
    QTest::newRow("wider only") << QList<QSize>{QSize(640, 292)} << QPoint(0, 0) << QSize(640, 292)
                                << false;
    QTest::newRow("taller only") << QList<QSize>{QSize(400, 500)} << QPoint(0, 0) << QSize(400, 500)
                                 << false;
    // Smaller than the form: from its top-left corner, with scroll bars.
    QTest::newRow("smaller") << QList<QSize>{QSize(300, 200)} << QPoint(0, 0) << QSize(393, 281)
                             << true;
    // The window's present size alone decides, whatever it was before.
    QTest::newRow("larger, then designed")
        << QList<QSize>{QSize(1000, 700), designed} << QPoint(0, 0) << designed << false;
    QTest::newRow("larger, then smaller") << QList<QSize>{QSize(1000, 700), QSize(300, 200)}
                                          << QPoint(0, 0) << QSize(393, 281) << true;
    QTest::newRow("larger, then wider only") << QList<QSize>{QSize(1000, 700), QSize(640, 292)}
                                             << QPoint(0, 0) << QSize(640, 292) << false;
    QTest::newRow("smaller, then larger")
        << QList<QSize>{QSize(300, 200), QSize(1000, 700)} << QPoint(300, 204) << designed << false;
}

void TestWindowCentring::formPlace() {
    QFETCH(QList<QSize>, clients);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);

    FormFixture fx;
    for (const QSize& client : clients) {
        fx.form.resize(client.width(), client.height() + fx.form.menuBar()->height());
        QApplication::processEvents();
    }
    const QSize client = clients.last();

    QScrollArea* scroll = fx.holder();
    QCOMPARE(scroll->size(), client);
    QWidget* form = scroll->widget();
    QCOMPARE(form->pos(), place);
    QCOMPARE(form->size(), size);
    checkControlsAsDesigned(fx);
    const bool bars =
        scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible();
    QCOMPARE(bars, scrolls);
    // Any margin round the form is in the form's colour.
    QCOMPARE(scroll->viewport()->palette().color(scroll->viewport()->backgroundRole()),
             form->palette().color(form->backgroundRole()));
}

// Maximised on the screen (larger than the form), the form stands in the middle
// of the window; restored, it is back in its designed place.
void TestWindowCentring::maximised() {
    FormFixture fx;
    QScrollArea* scroll = fx.holder();
    QWidget* form = scroll->widget();
    fx.form.showMaximized();
    QTRY_VERIFY(scroll->width() > 400 && scroll->height() > 292);
    QCOMPARE(form->size(), QSize(400, 292));
    QCOMPARE(form->geometry().center(), scroll->viewport()->rect().center());
    checkControlsAsDesigned(fx);

    fx.form.showNormal();
    QTRY_COMPARE(scroll->size(), QSize(400, 292));
    QCOMPARE(form->geometry(), QRect(0, 0, 400, 292));
}

QTEST_MAIN(TestWindowCentring)
#include "tst_window_centring.moc"
