#include "Unit1.h"
#include "messagebox.h"
#include "wizard/wizard.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// What a box would have shown.
struct Shown {
    QString caption;
    QString message;
    MessageBox::Icon icon;
};

enum class Path { Button, Menu, Handler };

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(MessageBox::Icon)

// The whole window with its real boxes, each box handed to a recorder instead of being run.
class TestCommands : public QObject {
    Q_OBJECT

    QList<Shown> shown;

    template <class T> static T* get(TForm1& form, const char* name) {
        T* control = form.findChild<T*>(QLatin1String(name));
        if (control == nullptr)
            qFatal("no control %s", name);
        return control;
    }
    static bool pageShown(TForm1& form, const char* page) {
        return !get<QGroupBox>(form, page)->isHidden();
    }
    // With the card and names, grade 92, to the amount page.
    static void toAmountPage(TForm1& form) {
        get<QPushButton>(form, "next")->click();
        for (const char* name : {"famk", "imk", "otk"})
            get<QLineEdit>(form, name)->setText(QStringLiteral("Иванов"));
        get<QPushButton>(form, "next")->click();
        get<QRadioButton>(form, "mt2")->setChecked(true);
        get<QPushButton>(form, "next")->click();
    }

private Q_SLOTS:
    void init() {
        shown.clear();
        MessageBox::setTitle(QStringLiteral("Naleyka"));
        MessageBox::setPresenter([this](MessageBox& box) {
            shown.append({box.windowTitle(), box.message(), box.icon()});
        });
    }
    void cleanup() { MessageBox::setPresenter({}); }

    // Its creation resets the wizard: the first page, Back and Cancel greyed.
    void createdOnTheFirstPage() {
        TForm1 form;
        QCOMPARE(form.wizard().etap, 0);
        QVERIFY(pageShown(form, "menu1"));
        for (const char* page : {"menu2", "menu3", "menu4"})
            QVERIFY(!pageShown(form, page));
        QVERIFY(get<QRadioButton>(form, "dyes")->isChecked());
        QVERIFY(get<QRadioButton>(form, "mt1")->isChecked());
        QVERIFY(!get<QPushButton>(form, "nazad")->isEnabled());
        QVERIFY(!get<QAction>(form, "N5")->isEnabled());
        QVERIFY(shown.isEmpty());
    }

    void menuCommands_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("Далее on 0") << QStringLiteral("N2") << 0 << 1;
        QTest::newRow("Далее on 2") << QStringLiteral("N2") << 2 << 3;
        QTest::newRow("Назад on 1") << QStringLiteral("N3") << 1 << 0;
        QTest::newRow("Назад on 3") << QStringLiteral("N3") << 3 << 2;
        QTest::newRow("Анулировать on 2") << QStringLiteral("N5") << 2 << 0;
        QTest::newRow("Анулировать on 3") << QStringLiteral("N5") << 3 << 0;
    }
    void menuCommands() {
        QFETCH(QString, item);
        QFETCH(int, from);
        QFETCH(int, to);
        TForm1 form;
        get<QLineEdit>(form, "famk")->setText(QStringLiteral("Иванов"));
        get<QLineEdit>(form, "imk")->setText(QStringLiteral("Иван"));
        get<QLineEdit>(form, "otk")->setText(QStringLiteral("Иванович"));
        for (int i = 0; i < from; ++i)
            get<QPushButton>(form, "next")->click();
        QCOMPARE(form.wizard().etap, from);
        form.findChild<QAction*>(item)->trigger();
        QCOMPARE(form.wizard().etap, to);
        QVERIFY(shown.isEmpty());
    }

    // The platform lets no greyed item be chosen: "Назад" and "Анулировать" on the first page.
    void greyedItemsDoNothing() {
        TForm1 form;
        get<QRadioButton>(form, "dno")->setChecked(true);
        for (const char* item : {"N3", "N5"}) {
            QVERIFY(!get<QAction>(form, item)->isEnabled());
            get<QAction>(form, item)->trigger();
        }
        QCOMPARE(form.wizard().etap, 0);
        QVERIFY(get<QRadioButton>(form, "dno")->isChecked());
    }

    void messages_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("Справка") << QStringLiteral("N8") << QStringLiteral("текст спавки");
        QTest::newRow("О программе")
            << QStringLiteral("N9") << QStringLiteral("Программа обслуживания клиентов налейки");
        QTest::newRow("Об авторе") << QStringLiteral("N10") << QStringLiteral("текст Об авторе");
    }
    void messages() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        TForm1 form;
        toAmountPage(form);
        form.findChild<QAction*>(item)->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Naleyka"));
        QCOMPARE(shown[0].message, message);
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        // The wizard is untouched.
        QCOMPARE(form.wizard().etap, 3);
    }

    // Chosen on the menu bar, a command's box finds the focus back on the control that had it,
    // not on the bar, which would keep it afterwards (and a screen reader would hear of no focus
    // when the box closes): with the keyboard (Alt, arrows, Enter), or with the mouse while the
    // bar holds the focus without being navigated, as Alt and then a double click on "Файл" leave
    // it under X11.
    void menuGivesFocusBack_data() {
        QTest::addColumn<bool>("mouse");
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        for (bool mouse : {false, true}) {
            const char* how = mouse ? "mouse" : "keys";
            QTest::addRow("Справка, %s", how)
                << mouse << 1 << "N8" << QStringLiteral("текст спавки");
            QTest::addRow("О программе, %s", how)
                << mouse << 2 << "N9" << QStringLiteral("Программа обслуживания клиентов налейки");
            QTest::addRow("Об авторе, %s", how)
                << mouse << 3 << "N10" << QStringLiteral("текст Об авторе");
        }
    }
    void menuGivesFocusBack() {
        QFETCH(bool, mouse);
        QFETCH(int, rights);
        QFETCH(QString, item);
        QFETCH(QString, message);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* before = QApplication::focusWidget();
        QVERIFY(before != nullptr);
        QWidget* focusedAtTheBox = nullptr;
        MessageBox::setPresenter([&](MessageBox& box) {
            focusedAtTheBox = QApplication::focusWidget();
            shown.append({box.windowTitle(), box.message(), box.icon()});
        });
        QMenuBar* bar = form.menuBar();
        if (mouse) {
            bar->setFocus(Qt::MenuBarFocusReason);
            QCOMPARE(QApplication::focusWidget(), bar);
            QCOMPARE(bar->activeAction(), nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(get<QAction>(form, qPrintable(item))).center());
        } else {
            QTest::keyPress(before, Qt::Key_Alt);
            QTest::keyRelease(before, Qt::Key_Alt, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), bar);
            for (int i = 0; i < rights; ++i)
                QTest::keyClick(bar, Qt::Key_Right);
            QTest::keyClick(bar, Qt::Key_Return);
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message, message);
        QCOMPARE(focusedAtTheBox, before);
    }

    // "Готово" chosen on the menu while the bar holds the focus: the error box and the receipt
    // find the focus back on the amount field too.
    void readyGivesFocusBack_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<MessageBox::Icon>("icon");
        QTest::newRow("error box") << QStringLiteral("1,,2") << MessageBox::Icon::Stop;
        QTest::newRow("receipt") << QStringLiteral("100,5") << MessageBox::Icon::None;
    }
    void readyGivesFocusBack() {
        QFETCH(QString, amount);
        QFETCH(MessageBox::Icon, icon);
        TForm1 form;
        toAmountPage(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* sum = get<QLineEdit>(form, "sum");
        sum->setText(amount);
        sum->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), sum);
        QWidget* focusedAtTheBox = nullptr;
        MessageBox::setPresenter([&](MessageBox& box) {
            focusedAtTheBox = QApplication::focusWidget();
            shown.append({box.windowTitle(), box.message(), box.icon()});
        });
        form.menuBar()->setFocus(Qt::MenuBarFocusReason);
        QCOMPARE(QApplication::focusWidget(), form.menuBar());
        get<QAction>(form, "N2")->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, icon);
        QCOMPARE(focusedAtTheBox, sum);
    }

    // "Выход" (button and menu) and the close box end the program at once, with no question and
    // exit code 0, on any step.
    void closing_data() {
        QTest::addColumn<int>("way"); // 0 the button, 1 the menu, 2 the close box
        QTest::addColumn<int>("step");
        for (int step : {0, 1, 3}) {
            QTest::addRow("button on %d", step) << 0 << step;
            QTest::addRow("menu on %d", step) << 1 << step;
            QTest::addRow("close box on %d", step) << 2 << step;
        }
    }
    void closing() {
        QFETCH(int, way);
        QFETCH(int, step);
        TForm1 form;
        if (step == 3)
            toAmountPage(form);
        else if (step == 1)
            get<QPushButton>(form, "next")->click();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Should the program not end, the watchdog ends the loop three seconds after the command,
        // counted from the command rather than from before the loop started.
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &form, [&] {
            timedOut = true;
            QApplication::exit(1);
        });
        QTimer::singleShot(0, &form, [&] {
            if (way == 0)
                get<QPushButton>(form, "vihod")->click();
            else if (way == 1)
                get<QAction>(form, "N7")->trigger();
            else
                form.close();
            watchdog.start(3000);
        });
        const int code = QApplication::exec();
        QVERIFY(!timedOut);
        QCOMPARE(code, 0);
        QVERIFY(!form.isVisible());
        QVERIFY(shown.isEmpty());
    }

    // A failure inside "Готово", however it was reached, shows the error box and leaves the
    // wizard on the amount page with the text as typed; corrected, the next "Готово" settles.
    void failures_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("error");
        QTest::addColumn<Path>("path");
        const QString huge = QLatin1Char('2') + QString(308, QLatin1Char('0'));
        const QList<std::pair<const char*, Path>> paths = {
            {"button", Path::Button}, {"menu", Path::Menu}, {"handler", Path::Handler}};
        for (const auto& [name, path] : paths) {
            QTest::addRow("refused by %s", name)
                << QStringLiteral("1,,2")
                << QStringLiteral("'1,,2' is not a valid floating point value.") << path;
            QTest::addRow("full stop refused by %s", name)
                << QStringLiteral("100.5")
                << QStringLiteral("'100.5' is not a valid floating point value.") << path;
            QTest::addRow("overflow by %s", name)
                << huge << QStringLiteral("Floating point overflow.") << path;
        }
    }
    void failures() {
        QFETCH(QString, amount);
        QFETCH(QString, error);
        QFETCH(Path, path);
        TForm1 form;
        toAmountPage(form);
        auto* sum = get<QLineEdit>(form, "sum");
        sum->setText(amount);
        auto ready = [&] {
            if (path == Path::Button)
                get<QPushButton>(form, "next")->click();
            else if (path == Path::Menu)
                get<QAction>(form, "N2")->trigger();
            else
                form.N2Click();
        };
        ready();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Naleyka"));
        QCOMPARE(shown[0].message, error);
        QCOMPARE(shown[0].icon, MessageBox::Icon::Stop);
        QCOMPARE(form.wizard().etap, 3);
        QVERIFY(pageShown(form, "menu4"));
        QCOMPARE(sum->text(), amount);
        QCOMPARE(get<QPushButton>(form, "next")->text(), QStringLiteral("Готово"));

        sum->setText(QStringLiteral("100,5"));
        ready();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].icon, MessageBox::Icon::None);
        QVERIFY2(shown[1].message.contains(QStringLiteral("Оплаченная сумма: 100,5 руб.\r\n")),
                 qPrintable(shown[1].message));
        QCOMPARE(form.wizard().etap, 3);
    }

    // The separator comes from the environment this test runs in (LC_NUMERIC=ru_RU.UTF-8), at
    // creation and again when Qt announces a change of the locale.
    void separatorFromTheLocale() {
        TForm1 form;
        QCOMPARE(form.wizard().separator(), QLatin1Char(','));
        form.wizard().setSeparator(QLatin1Char('x'));
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &change);
        QCOMPARE(form.wizard().separator(), QLatin1Char(','));
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
