#include "messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString dash = QString(27, QLatin1Char('-'));

// Runs the real box modally; `act` gets the shown box once its loop runs. Closes the box if it is
// still open two seconds after `act`, so that a fault fails the test instead of hanging it. The two
// seconds count from `act`, which is what has to close it, not from before the box showed: showing
// a large box takes long on a busy machine.
bool runWith(MessageBox& box, const std::function<void(MessageBox&)>& act) {
    bool acted = false;
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &box, [&] {
        timedOut = true;
        box.done(QDialog::Rejected);
    });
    QTimer::singleShot(0, &box, [&] {
        acted = true;
        act(box);
        watchdog.start(2000);
    });
    box.run();
    return acted && !timedOut;
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        MessageBox::setTitle(QStringLiteral("Naleyka"));
        MessageBox::setPresenter({});
    }

    void copyText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("body");
        QTest::newRow("one line") << QStringLiteral("текст спавки")
                                  << QStringLiteral("текст спавки\r\n");
        // The receipt's lines each end in CR LF; the copy keeps them and ends the message too.
        QTest::newRow("receipt") << QStringLiteral("Марка топлива: 92\r\nСдача: 14 руб.\r\n")
                                 << QStringLiteral("Марка топлива: 92\r\nСдача: 14 руб.\r\n\r\n");
        QTest::newRow("bare line feeds") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("empty") << QString() << QStringLiteral("\r\n");
        QTest::newRow("long line unbroken")
            << QString(300, QLatin1Char('w')) + QStringLiteral(" end")
            << QString(300, QLatin1Char('w')) + QStringLiteral(" end\r\n");
    }
    void copyText() {
        QFETCH(QString, message);
        QFETCH(QString, body);
        MessageBox box(message);
        const QString expected = dash + QStringLiteral("\r\nNaleyka\r\n") + dash +
                                 QStringLiteral("\r\n") + body + dash +
                                 QStringLiteral("\r\nOK   \r\n") + dash + QStringLiteral("\r\n");
        QCOMPARE(box.copyText(), expected);
    }

    void lookOfTheBox_data() {
        QTest::addColumn<int>("icon");
        QTest::newRow("message") << int(MessageBox::Icon::None);
        QTest::newRow("stop") << int(MessageBox::Icon::Stop);
    }
    void lookOfTheBox() {
        QFETCH(int, icon);
        MessageBox box(QStringLiteral("<b>Программа</b> &amp; налейки"), MessageBox::Icon(icon));
        QCOMPARE(box.windowTitle(), QStringLiteral("Naleyka"));
        QVERIFY(box.isModal());
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);

        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        box.adjustSize();
        QCOMPARE(box.minimumSize(), box.maximumSize());

        // Markup is shown as typed.
        QCOMPARE(box.textLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(box.textLabel()->text(), QStringLiteral("<b>Программа</b> &amp; налейки"));

        const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->text(), QStringLiteral("OK"));
        QVERIFY(buttons.front()->isDefault());

        QLabel* iconLabel = box.findChild<QLabel*>(QStringLiteral("icon"));
        if (MessageBox::Icon(icon) == MessageBox::Icon::None) {
            QVERIFY(iconLabel == nullptr);
        } else {
            QVERIFY(iconLabel != nullptr);
            QVERIFY(!iconLabel->pixmap().isNull());
        }
    }

    void breakLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widest"); // the width allowed is this text's width
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << QStringLiteral("aaa bbb") << QStringLiteral("aaa bbb")
                              << QStringList{QStringLiteral("aaa bbb")};
        QTest::newRow("breaks at the blank")
            << QStringLiteral("aaa bbb ccc") << QStringLiteral("aaa bbb")
            << QStringList{QStringLiteral("aaa bbb"), QStringLiteral("ccc")};
        QTest::newRow("blanks at a break dropped")
            << QStringLiteral("aaa     bbb") << QStringLiteral("aaa")
            << QStringList{QStringLiteral("aaa"), QStringLiteral("bbb")};
        QTest::newRow("long word not split")
            << QStringLiteral("ab ") + QString(40, QLatin1Char('x')) + QStringLiteral(" cd")
            << QStringLiteral("xxxxx")
            << QStringList{QStringLiteral("ab"), QString(40, QLatin1Char('x')),
                           QStringLiteral("cd")};
        QTest::newRow("own line breaks") << QStringLiteral("a\r\nb\nc\rd") << QStringLiteral("abcd")
                                         << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                        QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("empty line kept")
            << QStringLiteral("a\r\n\r\nb") << QStringLiteral("abcd")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("final line break adds nothing")
            << QStringLiteral("a\r\nb\r\n") << QStringLiteral("abcd")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("leading blanks kept") << QStringLiteral("  a") << QStringLiteral("abcd")
                                             << QStringList{QStringLiteral("  a")};
        QTest::newRow("trailing blanks that do not fit")
            << QStringLiteral("abcd      ") << QStringLiteral("abcd")
            << QStringList{QStringLiteral("abcd")};
        QTest::newRow("empty") << QString() << QStringLiteral("a") << QStringList{QString()};
    }
    void breakLines() {
        QFETCH(QString, text);
        QFETCH(QString, widest);
        QFETCH(QStringList, lines);
        const QFontMetrics metrics(QApplication::font("QMessageBoxLabel"));
        QCOMPARE(MessageBox::breakLines(text, metrics, metrics.horizontalAdvance(widest)), lines);
    }

    // Only what an area can show is kept: the lines its height holds, and of a line too wide for
    // it, a first part wider than the area. Widths here are in pixels of the box's font.
    void breakLinesWithin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines"); // whole lines the area holds (its width: very wide)
        QTest::addColumn<int>("width"); // or the area's width in pixels (its height: very high)
        QTest::addColumn<QStringList>("shown");
        const int wide = 100000;
        const int high = 1000;
        QTest::newRow("all lines fit") << QStringLiteral("a\nb") << 2 << wide
                                       << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A line partly shown at the bottom edge is kept; the next is not.
        QTest::newRow("more lines than fit")
            << QStringLiteral("a\nb\nc\nd") << 1 << wide
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("breaks at blanks count as lines")
            << QStringLiteral("aaaa bbbb cccc dddd") << 1 << wide
            << QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb")};
        // Cut after a first part wider than the area (measured in doubling parts from 256).
        QTest::newRow("a word wider than the area")
            << QString(1000, QLatin1Char('x')) + QStringLiteral(" b") << high << 10
            << QStringList{QString(256, QLatin1Char('x')), QStringLiteral("b")};
        QTest::newRow("leading blanks wider than the area")
            << QString(1000, QLatin1Char(' ')) + QStringLiteral("b") << high << 10
            << QStringList{QString(256, QLatin1Char(' '))};
        QTest::newRow("short enough to keep whole") << QString(200, QLatin1Char('x')) << high << 10
                                                    << QStringList{QString(200, QLatin1Char('x'))};
        // Characters of no width: cut after four to a pixel of the area's width.
        QTest::newRow("zero-width characters") << QString(5000, QChar(0x200B)) << high << 100
                                               << QStringList{QString(512, QChar(0x200B))};
        // Never between the halves of a character outside the basic plane.
        const QString grin = QStringLiteral("😀");
        QTest::newRow("surrogates") << QStringLiteral("a") + grin.repeated(300) << high << 10
                                    << QStringList{QStringLiteral("a") + grin.repeated(128)};
    }
    void breakLinesWithin() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, width);
        QFETCH(QStringList, shown);
        const QFontMetrics metrics(QApplication::font("QMessageBoxLabel"));
        // Half a line more than the given number of lines: one more is partly shown.
        const int height = lines * metrics.lineSpacing() + metrics.lineSpacing() / 2;
        const int maxWidth = metrics.horizontalAdvance(QStringLiteral("aaaa"));
        QCOMPARE(MessageBox::breakLines(text, metrics, maxWidth, QSize(width, height)), shown);
    }

    // Whatever the length of the text, the box lays out no more than the screen can show, and
    // Ctrl+C still copies all of it. A box laid out the whole of a pasted megabyte for seconds.
    void boundedByTheScreen_data() {
        QTest::addColumn<QString>("message");
        const qsizetype mebibyte = 1 << 20;
        const QString name = QStringLiteral("Иванов").repeated(mebibyte / 12);
        QTest::newRow("a pasted amount")
            << QLatin1Char('\'') + QString(mebibyte, QLatin1Char('7')) +
                   QStringLiteral("' is not a valid floating point value.");
        QTest::newRow("three pasted names") << QStringLiteral("Фамилия: ") + name +
                                                   QStringLiteral("\r\nИмя: ") + name +
                                                   QStringLiteral("\r\nОтчество: ") + name +
                                                   QStringLiteral("\r\nМарка топлива: 92\r\n");
        QTest::newRow("short words") << QStringLiteral("a ").repeated(mebibyte / 2);
        QTest::newRow("short lines") << QStringLiteral("1\r\n").repeated(mebibyte / 3);
        QTest::newRow("blanks") << QString(mebibyte, QLatin1Char(' ')) + QStringLiteral("x");
        QTest::newRow("zero-width characters") << QString(mebibyte, QChar(0x200B));
    }
    void boundedByTheScreen() {
        QFETCH(QString, message);
        MessageBox box(message, MessageBox::Icon::Stop);
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QFontMetrics metrics(box.textLabel()->font());
        QVERIFY(box.lines().size() <= screen.height() / metrics.lineSpacing() + 1);
        const qsizetype longestLine = 2 * qMax(qsizetype(256), 4 * qsizetype(screen.width()));
        for (const QString& line : box.lines())
            QVERIFY2(line.size() <= longestLine, qPrintable(QString::number(line.size())));
        QCOMPARE(box.textLabel()->text(), box.lines().join(QLatin1Char('\n')));
        QVERIFY(box.copyText().size() > message.size());
        QVERIFY(box.copyText().contains(message.left(1000)));
        QVERIFY(box.copyText().contains(message.right(1000)));
    }

    // What the box shows of a text too large for the screen is what it would show had it laid
    // out the whole text: the same pixels.
    void showsWhatTheWholeTextShows_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("a word wider than the screen")
            << QStringLiteral("'") + QString(20000, QLatin1Char('7')) + QStringLiteral("'.");
        QTest::newRow("more lines than the screen holds")
            << QStringLiteral("Сдача: 14 руб.\r\n").repeated(3000);
        QTest::newRow("words and a long word")
            << QStringLiteral("Фамилия: ") + QStringLiteral("Иванов").repeated(3000) +
                   QStringLiteral("\r\nИмя: Иван Иванович ") + QStringLiteral("ab ").repeated(2000);
    }
    void showsWhatTheWholeTextShows() {
        QFETCH(QString, message);
        MessageBox box(message);
        box.adjustSize();
        QLabel* shown = box.textLabel();
        QLabel whole;
        whole.setTextFormat(Qt::PlainText);
        whole.setFont(shown->font());
        whole.setAlignment(shown->alignment());
        whole.setText(
            MessageBox::breakLines(message, QFontMetrics(shown->font()), box.maxLineWidth())
                .join(QLatin1Char('\n')));
        QVERIFY(whole.text().size() > shown->text().size());
        // As large as the whole text would make it, within the room the screen leaves.
        QCOMPARE(shown->size(), whole.sizeHint().boundedTo(shown->maximumSize()));
        whole.resize(shown->size());
        const auto format = QImage::Format_ARGB32_Premultiplied;
        QCOMPARE(shown->grab().toImage().convertToFormat(format),
                 whole.grab().toImage().convertToFormat(format));
    }

    // A long message in the real box: no line wider than half the screen, no word lost or split.
    void wrapsAtHalfTheScreen() {
        QStringList words;
        for (int i = 0; i < 200; ++i)
            words << QStringLiteral("слово%1").arg(i);
        const QString message = words.join(QLatin1Char(' '));
        MessageBox box(message);
        QCOMPARE(box.maxLineWidth(), QGuiApplication::primaryScreen()->geometry().width() / 2);
        QVERIFY(box.lines().size() > 1);
        const QFontMetrics metrics(box.textLabel()->font());
        for (const QString& line : box.lines()) {
            QVERIFY2(metrics.horizontalAdvance(line) <= box.maxLineWidth(), qPrintable(line));
        }
        // Each line but the last would have taken the next word had it fitted.
        for (qsizetype i = 0; i + 1 < box.lines().size(); ++i) {
            const QString next = box.lines().at(i + 1).section(QLatin1Char(' '), 0, 0);
            QVERIFY(metrics.horizontalAdvance(box.lines().at(i) + QLatin1Char(' ') + next) >
                    box.maxLineWidth());
        }
        QCOMPARE(box.lines().join(QLatin1Char(' ')), message);
        QCOMPARE(box.textLabel()->text(), box.lines().join(QLatin1Char('\n')));
    }

    // One word, or a text, longer than the screen: the box, its button included, stays on it.
    void staysOnTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("a pasted word")
            << QLatin1Char('\'') + QString(20000, QLatin1Char('7')) +
                   QStringLiteral("' is not a valid floating point value");
        QTest::newRow("many lines") << QStringLiteral("1\r\n").repeated(3000);
    }
    void staysOnTheScreen() {
        QFETCH(QString, message);
        MessageBox box(message, MessageBox::Icon::Stop);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect shownAt;
        QRect okAt;
        QVERIFY(runWith(box, [&](MessageBox& shown) {
            shownAt = shown.geometry();
            okAt = QRect(shown.okButton()->mapToGlobal(QPoint(0, 0)), shown.okButton()->size());
            shown.accept();
        }));
        QVERIFY2(area.contains(shownAt), qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                                        .arg(shownAt.width())
                                                        .arg(shownAt.height())
                                                        .arg(shownAt.x())
                                                        .arg(shownAt.y())));
        QVERIFY(area.contains(okAt));
        // The text itself is kept whole, for the copy.
        QCOMPARE(box.lines().join(QLatin1Char('\n')).size(), box.textLabel()->text().size());
    }

    // The presenter receives the box instead of its modal run.
    void presenterSeesTheBox() {
        QString seen;
        MessageBox::setPresenter([&](MessageBox& box) { seen = box.message(); });
        MessageBox::inform(nullptr, QStringLiteral("текст Об авторе"));
        QCOMPARE(seen, QStringLiteral("текст Об авторе"));
    }

    void closesWith_data() {
        QTest::addColumn<int>("key"); // 0: a mouse click on OK, -1: the close box
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("click") << 0;
        QTest::newRow("close box") << -1;
    }
    void closesWith() {
        QFETCH(int, key);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MessageBox box(QStringLiteral("Программа обслуживания клиентов налейки"),
                       MessageBox::Icon::None, &window);
        bool focusOnOk = false;
        bool modal = false;
        const bool closed = runWith(box, [&](MessageBox& shown) {
            modal = QApplication::activeModalWidget() == &shown;
            focusOnOk = shown.focusWidget() == shown.okButton();
            if (key == 0)
                QTest::mouseClick(shown.okButton(), Qt::LeftButton);
            else if (key == -1)
                shown.close();
            else
                QTest::keyClick(shown.okButton(), Qt::Key(key));
        });
        QVERIFY(closed);
        QVERIFY(modal);
        QVERIFY(focusOnOk);
        QVERIFY(!box.isVisible());
    }

    void otherKeysKeepItOpen() {
        MessageBox box(QStringLiteral("текст"));
        bool stillOpen = false;
        const bool closed = runWith(box, [&](MessageBox& shown) {
            QTest::keyClick(shown.okButton(), Qt::Key_A);
            QTest::keyClick(shown.okButton(), Qt::Key_Tab);
            stillOpen = shown.isVisible();
            shown.accept();
        });
        QVERIFY(closed);
        QVERIFY(stillOpen);
    }

    // Enter held down since the press that opened the box: its repeats reach the box, and leave
    // it open, as does its release; the next press closes it.
    void heldKeyKeepsItOpen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pairs");
        // Repeats as Qt marks them, or as an X server sends them and Qt, on a busy machine, does
        // not mark them: a release and a press of the same moment.
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Enter, unmarked pairs") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter, unmarked pairs") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("Space, unmarked pairs") << int(Qt::Key_Space) << true;
    }
    // The key that opened the box held on: its repeats reach the box's button, and leave the box
    // open; a person's next press and release of it closes it.
    void heldKeyKeepsItOpen() {
        QFETCH(int, key);
        QFETCH(bool, pairs);
        MessageBox box(QStringLiteral("Сдача: 14 руб.\r\n"));
        bool openAfterRepeats = false;
        bool closedByPerson = false;
        const bool closed = runWith(box, [&](MessageBox& shown) {
            for (int i = 1; i <= 5; ++i) {
                const quint64 at = 1000 + 30 * i;
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), !pairs);
                release.setTimestamp(at);
                QApplication::sendEvent(shown.okButton(), &release);
                QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), !pairs);
                repeat.setTimestamp(at);
                QApplication::sendEvent(shown.okButton(), &repeat);
            }
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            release.setTimestamp(1200);
            QApplication::sendEvent(shown.okButton(), &release);
            openAfterRepeats = shown.isVisible();
            // The next press, a person's, a moment later.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            press.setTimestamp(1350);
            QApplication::sendEvent(shown.okButton(), &press);
            if (shown.isVisible()) {
                QKeyEvent lifted(QEvent::KeyRelease, key, Qt::NoModifier);
                lifted.setTimestamp(1420);
                QApplication::sendEvent(shown.okButton(), &lifted);
            }
            closedByPerson = !shown.isVisible();
        });
        QVERIFY(closed);
        QVERIFY(openAfterRepeats);
        QVERIFY(closedByPerson);
    }

    void ctrlCCopies() {
        QGuiApplication::clipboard()->clear();
        MessageBox box(QStringLiteral("Сдача: 14 руб.\r\n"));
        bool stillOpen = false;
        const bool closed = runWith(box, [&](MessageBox& shown) {
            QTest::keyClick(shown.okButton(), Qt::Key_C, Qt::ControlModifier);
            stillOpen = shown.isVisible();
            QTest::keyClick(shown.okButton(), Qt::Key_Escape);
        });
        QVERIFY(closed);
        QVERIFY(stillOpen);
        QCOMPARE(QGuiApplication::clipboard()->text(), box.copyText());
    }

    // Centred on the screen, not over its window (which here lies in a corner).
    void centredOnTheScreen() {
        QWidget window;
        window.setGeometry(0, 0, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MessageBox box(QStringLiteral("Программа обслуживания клиентов налейки"),
                       MessageBox::Icon::None, &window);
        QPoint centre;
        QVERIFY(runWith(box, [&](MessageBox& shown) {
            centre = shown.geometry().center();
            shown.accept();
        }));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Rounding of odd sizes may put it a pixel or two off.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box %1,%2 screen %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
