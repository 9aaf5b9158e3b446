#include "formfixture.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QScrollBar>
#include <QtTest>

// The form on a till's full-screen window stands in the middle at its designed size, while a
// desktop's window, however large, keeps it at its designed place.
class TestWindowCentring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formPlace_data();
    void formPlace();
};

void TestWindowCentring::formPlace_data() {
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("scrolls");

    // The designed client area is 400 by 292 under the menu bar.
    QTest::newRow("till, a larger screen") << true << QSize(1000, 700) << QPoint(300, 204) << false;
    QTest::newRow("till, wider only") << true << QSize(640, 292) << QPoint(120, 0) << false;
    QTest::newRow("till, taller only") << true << QSize(400, 500) << QPoint(0, 104) << false;
    QTest::newRow("till, the designed size") << true << QSize(400, 292) << QPoint(0, 0) << false;
    // Smaller than the form: from its top-left corner, with scroll bars, as on a desktop.
    QTest::newRow("till, smaller") << true << QSize(300, 200) << QPoint(0, 0) << true;
    QTest::newRow("desktop, larger") << false << QSize(1000, 700) << QPoint(0, 0) << false;
    QTest::newRow("desktop, smaller") << false << QSize(300, 200) << QPoint(0, 0) << true;
}

void TestWindowCentring::formPlace() {
    QFETCH(bool, centred);
    QFETCH(QSize, client);
    QFETCH(QPoint, place);
    QFETCH(bool, scrolls);

    FormFixture fx;
    if (centred)
        fx.form.centreForm();
    fx.form.resize(client.width(), client.height() + fx.form.menuBar()->height());
    QApplication::processEvents();

    QScrollArea* scroll = fx.holder();
    if (!scrolls)
        QCOMPARE(scroll->viewport()->size(), client);
    QWidget* form = scroll->widget();
    QCOMPARE(form->pos(), place);
    if (centred) {
        QCOMPARE(form->size(), QSize(400, 292));
    } else {
        // The desktop's form grows with the window, its controls where they were designed.
        QCOMPARE(form->size(), client.expandedTo(QSize(393, 281)));
    }
    QCOMPARE(fx.get<QGroupBox>(QStringLiteral("menu1"))->geometry(), QRect(8, 8, 385, 241));
    QCOMPARE(fx.button("vihod")->geometry(), QRect(320, 256, 73, 25));
    const bool bars =
        scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible();
    QCOMPARE(bars, scrolls);
    // The margins round the centred form are in the form's colour.
    if (centred)
        QCOMPARE(scroll->viewport()->palette().color(scroll->viewport()->backgroundRole()),
                 form->palette().color(form->backgroundRole()));
}

QTEST_MAIN(TestWindowCentring)
#include "tst_window_centring.moc"
