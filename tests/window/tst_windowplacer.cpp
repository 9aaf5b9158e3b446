#include "windowplacer.h"

#include <QtTest>

// Where the main window goes on screens of every size: its designed place whenever the screen's
// free area holds the whole framed window there, otherwise the least move onto it.
class TestWindowPlacer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data();
    void place();
};

void TestWindowPlacer::place_data() {
    QTest::addColumn<QRect>("frame"); // the framed window at its designed place
    QTest::addColumn<QRect>("area");  // the screen's free area, in logical pixels
    QTest::addColumn<QPoint>("expected");

    // The framed window as openbox frames it: 400x312 and a 1-pixel border, a 20-pixel title bar.
    const QRect framed(704, 226, 402, 333);
    QTest::newRow("1920x1080 keeps the designed place")
        << framed << QRect(0, 0, 1920, 1080) << QPoint(704, 226);
    QTest::newRow("1280x1024 keeps it") << framed << QRect(0, 0, 1280, 1024) << QPoint(704, 226);
    QTest::newRow("just holds it") << framed << QRect(0, 0, 1106, 559) << QPoint(704, 226);
    QTest::newRow("one pixel short across") << framed << QRect(0, 0, 1105, 559) << QPoint(703, 226);
    QTest::newRow("one pixel short down") << framed << QRect(0, 0, 1106, 558) << QPoint(704, 225);
    QTest::newRow("1024x768 moves left only")
        << framed << QRect(0, 0, 1024, 768) << QPoint(622, 226);
    // 1366x768 at 125 % is 1093x614 logical pixels (rounded); 1920x1080 at 200 % is 960x540.
    QTest::newRow("1366x768 at 125 %") << framed << QRect(0, 0, 1093, 614) << QPoint(691, 226);
    QTest::newRow("1920x1080 at 200 %") << framed << QRect(0, 0, 960, 540) << QPoint(558, 207);
    // A panel along the bottom or the top takes its share of the screen.
    QTest::newRow("panel below") << framed << QRect(0, 0, 1280, 500) << QPoint(704, 167);
    QTest::newRow("panel above, holds it") << framed << QRect(0, 30, 1280, 994) << QPoint(704, 226);
    QTest::newRow("panel above, little room")
        << framed << QRect(0, 250, 1280, 774) << QPoint(704, 250);
    QTest::newRow("panel at the left") << framed << QRect(720, 0, 1200, 1080) << QPoint(720, 226);
    // A screen right of the first one: the window goes onto the screen it is placed on.
    QTest::newRow("second screen")
        << QRect(2624, 226, 402, 333) << QRect(1920, 0, 1024, 768) << QPoint(2542, 226);
    // Larger than the area: the title bar's top and left end stay on the screen.
    QTest::newRow("larger than the screen") << framed << QRect(0, 0, 320, 240) << QPoint(0, 0);
    QTest::newRow("taller than the screen") << framed << QRect(0, 0, 1280, 300) << QPoint(704, 0);
    QTest::newRow("taller, below a panel") << framed << QRect(0, 24, 1024, 300) << QPoint(622, 24);
}

void TestWindowPlacer::place() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    const QRect placed = WindowPlacer::place(frame, area);
    QCOMPARE(placed.topLeft(), expected);
    // Moved, never resized.
    QCOMPARE(placed.size(), frame.size());
}

QTEST_APPLESS_MAIN(TestWindowPlacer)
#include "tst_windowplacer.moc"
