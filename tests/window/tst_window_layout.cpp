/*
 * Checks the form at three stages: the bare result of setupUi(), a constructed TForm1 that the
 * test does not show, and a shown, active window from FormFixture. controls() runs once per table
 * row and finds its control by the row's name, so row names and object names have to match.
 * captionFits() asks the style where text is drawn, which makes its outcome depend on the font and
 * style in use. Each test builds its own form, so a changed text or size does not carry over to
 * the next one.
 */
#include "formfixture.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

// The window against its layout table: every control with its kind, parent, place, size, texts,
// hint and tab order, the menu, and the font that must fit every caption.
class TestWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controls_data();
    void controls();
    void designedState();
    void captionFits_data();
    void captionFits();
    void window();
    void scrollBarsWhenSmaller();
    void tabOrder();
    void menu();
    void menuHasNoShortcuts();
};

// Geometry is relative to the parent, not to the window: "dyes" at 80,96 inside "menu1" at 8,8
// lies at 88,104 on the canvas. The four group boxes share one rectangle because they are pages of
// the wizard in the same place. An empty caption or hint is expected as such and is compared too,
// so a stray hint on a label fails.
void TestWindowLayout::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    const QString group = QStringLiteral("QGroupBox");
    const QString radio = QStringLiteral("QRadioButton");
    const QString label = QStringLiteral("QLabel");
    const QString edit = QStringLiteral("QLineEdit");
    const QString button = QStringLiteral("QPushButton");
    const QString window = QStringLiteral("canvas");
    auto row = [](const char* name, const QString& kind, const QString& parent, QRect geometry,
                  const QString& caption, const QString& hint) {
        // The row name doubles as the object name that controls() looks up.
        QTest::newRow(name) << kind << parent << geometry << caption << hint;
    };
    // clang-format off
    row("menu1", group, window, {8, 8, 385, 241}, QStringLiteral("Выберите вид обслуживания:"), {});
    row("dyes", radio, QStringLiteral("menu1"), {80, 96, 217, 17}, QStringLiteral("Обслуживание по дисконтной карте"), QStringLiteral("Выбор типа обслуживания по дисконтной карте"));
    row("dno", radio, QStringLiteral("menu1"), {80, 136, 217, 17}, QStringLiteral("Обслуживание без дисконтной карты"), QStringLiteral("Выбор типа обслуживания без дисконтной карты"));
    row("menu2", group, window, {8, 8, 385, 241}, QStringLiteral("Введите Фамилию, Имя, Отчество клиента:"), {});
    row("lfamk", label, QStringLiteral("menu2"), {64, 80, 49, 13}, QStringLiteral("Фамилия"), {});
    row("limk", label, QStringLiteral("menu2"), {88, 112, 22, 13}, QStringLiteral("Имя"), {});
    row("lotk", label, QStringLiteral("menu2"), {64, 144, 47, 13}, QStringLiteral("Отчество"), {});
    row("famk", edit, QStringLiteral("menu2"), {128, 80, 177, 21}, {}, QStringLiteral("Введите Фамилию клиента"));
    row("imk", edit, QStringLiteral("menu2"), {128, 112, 177, 21}, {}, QStringLiteral("Введите Имя клиента"));
    row("otk", edit, QStringLiteral("menu2"), {128, 144, 177, 21}, {}, QStringLiteral("Введите Отчество клиента"));
    row("menu3", group, window, {8, 8, 385, 241}, QStringLiteral("Выбирите марку топлива:"), {});
    row("mt1", radio, QStringLiteral("menu3"), {104, 80, 177, 17}, QStringLiteral("бензин 80 - 19 руб. за 1 литр"), QStringLiteral("марка бензина 80 - 19 руб. за 1 литр"));
    row("mt2", radio, QStringLiteral("menu3"), {104, 104, 177, 17}, QStringLiteral("бензин 92 - 20 руб. за 1 литр"), QStringLiteral("марка бензина 92 - 20 руб. за 1 литр"));
    row("mt3", radio, QStringLiteral("menu3"), {104, 128, 177, 17}, QStringLiteral("бензин 96 - 22 руб. за 1 литр"), QStringLiteral("марка бензина 96 - 22 руб. за 1 литр"));
    row("mt4", radio, QStringLiteral("menu3"), {104, 152, 177, 17}, QStringLiteral("ДТ - 18 руб. за 1 литр"), QStringLiteral("ДТ - 18 руб. за 1 литр"));
    row("menu4", group, window, {8, 8, 385, 241}, QStringLiteral("Введите внесённую сумму:"), {});
    row("lsum", label, QStringLiteral("menu4"), {256, 104, 20, 13}, QStringLiteral("руб."), {});
    row("sum", edit, QStringLiteral("menu4"), {112, 104, 137, 21}, {}, QStringLiteral("Введите сумму оплаты"));
    // The right edge, 320 + 73 = 393, and the bottom edge, 256 + 25 = 281, give the extent that
    // scrollBarsWhenSmaller() uses. Moving this button means changing the numbers there as well.
    row("vihod", button, window, {320, 256, 73, 25}, QStringLiteral("Выход"), QStringLiteral("Выход из программы"));
    row("next", button, window, {240, 256, 73, 25}, QStringLiteral("Далее"), QStringLiteral("Далее"));
    row("nazad", button, window, {160, 256, 73, 25}, QStringLiteral("Назад"), QStringLiteral("Назад"));
    row("anulir", button, window, {80, 256, 73, 25}, QStringLiteral("Анулировать"), QStringLiteral("Анулировать"));
    // clang-format on
}

void TestWindowLayout::controls() {
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, hint);

    TForm1 form;
    QWidget* control = form.findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control != nullptr);
    // Compares the exact class name, so a subclass fails here even though the qobject_cast
    // branches below would accept it.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->toolTip(), hint);

    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        QCOMPARE(box->title(), caption);
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    } else if (auto* text = qobject_cast<QLabel*>(control)) {
        QCOMPARE(text->text(), caption);
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        QVERIFY(field->text().isEmpty());
        // No length limit of its own: Qt's default stops at 32767 characters.
        const QString longText(40000, QLatin1Char('7'));
        field->setText(longText);
        QCOMPARE(field->text(), longText);
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QCOMPARE(radio->text(), caption);
    } else if (auto* push = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(push->text(), caption);
        // Enter clicks the focused button, yet none is the window's default.
        QVERIFY(push->autoDefault());
        QVERIFY(!push->isDefault());
    }
}

// The layout itself, before the window's creation resets the wizard: every page shown, every
// button and menu item enabled, no radio button checked, every edit field empty.
void TestWindowLayout::designedState() {
    // A plain QMainWindow takes the generated layout, so no code of the form class TForm1 runs and
    // the values are those of the design alone.
    QMainWindow bare;
    Ui::TForm1 ui;
    ui.setupUi(&bare);
    QList<QWidget*> controls;
    // The search is recursive and also finds helper widgets that Qt creates inside controls; their
    // names start with "qt_" and they are left out of the count.
    for (QWidget* control : ui.canvas->findChildren<QWidget*>()) {
        if (!control->objectName().startsWith(QLatin1String("qt_")))
            controls << control;
    }
    // Equals the rows of controls_data(): 4 group boxes, 6 radio buttons, 4 labels, 4 edit fields
    // and 4 buttons. A control added to the form needs a row there and a new count here.
    QCOMPARE(controls.size(), 22);
    for (QWidget* control : controls) {
        // isHidden() tells whether the control itself was hidden. isVisible() would be false for
        // every control, since the window is never shown.
        QVERIFY2(!control->isHidden(), qPrintable(control->objectName()));
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        if (auto* radio = qobject_cast<QRadioButton*>(control))
            QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    for (QAction* item : bare.findChildren<QAction*>())
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    QCOMPARE(bare.findChildren<QRadioButton*>().size(), 6);
    QCOMPARE(bare.findChildren<QLineEdit*>().size(), 4);
}

// Lists the 18 controls that have a caption; the 4 edit fields have none. The extra row measures
// "next" with its other caption, and captionFits() recognises it by its tag, so the tag text must
// be the same in both places.
void TestWindowLayout::captionFits_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"menu1", "menu2", "menu3", "menu4", "dyes", "dno", "lfamk", "limk", "lotk", "mt1", "mt2",
          "mt3", "mt4", "lsum", "vihod", "next", "nazad", "anulir"})
        QTest::newRow(name) << QString::fromLatin1(name);
    QTest::newRow("next as Готово") << QStringLiteral("next");
}

// Where the text of each kind of control is drawn, by the style that draws it; the ink of the
// caption must lie inside that rectangle, or the caption is clipped.
void TestWindowLayout::captionFits() {
    QFETCH(QString, name);
    TForm1 form;
    QWidget* control = form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QStyle* style = control->style();
    QRect room;
    QString text;
    QFont font = control->font();
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The label rectangle may reach beyond the box, but a widget paints only inside itself, so
        // just the common part counts as room.
        room = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
                   .intersected(box->rect());
        text = box->title();
        // Some styles draw the title bold; the label rectangle then is measured for bold too.
        QFont bold = font;
        bold.setBold(true);
        // Measures the heavier font whenever the room allows for it. If the bold title needs 230
        // px and the room is 235, the bold ink is checked; with a room of 200 the control's own
        // font stays.
        if (room.width() >= QFontMetrics(bold).horizontalAdvance(text))
            font = bold;
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        room = label->contentsRect();
        text = label->text();
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        text = radio->text();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        // The caption is changed before the option is filled, so that room and text both belong to
        // the new caption.
        if (QTest::currentDataTag() == QLatin1String("next as Готово"))
            button->setText(QStringLiteral("Готово"));
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        text = button->text();
    }
    QVERIFY(!text.isEmpty());
    // The tight rectangle covers only the drawn pixels. The advance width would add the blank
    // space beside the outer letters and could reject a caption that is not clipped.
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    // The message names the font family actually in use, because a substituted font with wider
    // letters changes the result.
    QVERIFY2(ink.width() <= room.width(),
             qPrintable(QStringLiteral("%1 is %2 px wide, the room %3 px in %4")
                            .arg(text)
                            .arg(ink.width())
                            .arg(room.width())
                            .arg(QFontInfo(font).family())));
    // The height is compared with the whole control and uses the full line height, not the ink.
    // The labels set the tightest limit: at 13 px high they allow a font line of at most 13 px.
    QVERIFY2(QFontMetrics(font).height() <= control->height(), qPrintable(text));
}

void TestWindowLayout::window() {
    FormFixture fx;
    QVERIFY(fx.active);
    QCOMPARE(fx.form.objectName(), QStringLiteral("TForm1"));
    QCOMPARE(fx.form.windowTitle(), QStringLiteral("Налейка"));
    // At its designed place wherever the screen holds it there; otherwise wholly on the screen,
    // moved only as far as that takes (each edge either where designed or at the screen's edge).
    const QRect area = fx.form.screen()->availableGeometry();
    const QRect frame = fx.form.frameGeometry();
    // For a frame of 408 by 340 the designed place ends at 704 + 408 - 1 = 1111 and 226 + 340 - 1
    // = 565. A screen area of 1920 by 1080 holds that, so the position must be exact. In 1024 by
    // 768 the right edge has to move to 1023, which puts x at 616, while y stays 226.
    if (area.contains(QRect(QPoint(704, 226), frame.size()))) {
        QCOMPARE(fx.form.pos(), QPoint(704, 226));
    } else {
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        QVERIFY(frame.x() == 704 || frame.right() == area.right());
        QVERIFY(frame.y() == 226 || frame.bottom() == area.bottom());
    }
    QVERIFY(!fx.form.isMaximized());
    QVERIFY(!fx.form.isMinimized());
    // Sizeable, with the system menu and the minimise and maximise boxes.
    QVERIFY(fx.form.windowFlags().testFlag(Qt::Window));
    // A window of fixed size has equal minimum and maximum sizes.
    QVERIFY(fx.form.minimumSize() != fx.form.maximumSize());
    // The client area under the menu bar leaves the controls their designed margins.
    QCOMPARE(fx.form.centralWidget()->size(), QSize(400, 292));
    QCOMPARE(fx.form.centralWidget(), fx.holder());
    QCOMPARE(fx.holder()->focusPolicy(), Qt::NoFocus);
    // The background is the system's button face.
    QWidget* canvas = fx.get(QStringLiteral("canvas"));
    QCOMPARE(canvas->backgroundRole(), QPalette::Button);
    QVERIFY(canvas->autoFillBackground());
    // The window itself shows no hint.
    QVERIFY(fx.form.toolTip().isEmpty());
    // Qt passes a tooltip request on to the parent when a widget has no hint, so a text here would
    // also appear over labels and group boxes.
    QVERIFY(canvas->toolTip().isEmpty());
}

void TestWindowLayout::scrollBarsWhenSmaller() {
    FormFixture fx;
    // resize() sets the size of the window including its menu bar, so this height is added to get
    // the wanted client area.
    const int menuHeight = fx.form.menuBar()->height();
    QScrollBar* across = fx.holder()->horizontalScrollBar();
    QScrollBar* down = fx.holder()->verticalScrollBar();

    // At the designed size and down to the controls' extent, none.
    for (QSize client : {QSize(400, 292), QSize(393, 281)}) {
        fx.form.resize(client.width(), client.height() + menuHeight);
        // Waits for the layout to pass the new size on to the scroll area; the scroll bars are
        // meaningful only after that. 393 by 281 is the smallest size that still holds the
        // controls.
        QTRY_COMPARE(fx.holder()->size(), client);
        QVERIFY(!across->isVisible());
        QVERIFY(!down->isVisible());
    }
    // Smaller than the extent: scroll bars, and the controls keep their place and size.
    fx.form.resize(300, 200 + menuHeight);
    QTRY_VERIFY(across->isVisible());
    QVERIFY(down->isVisible());
    // This is the place on the canvas, which scrolling does not change.
    QCOMPARE(fx.button("vihod")->geometry(), QRect(320, 256, 73, 25));
    down->setValue(down->maximum());
    across->setValue(across->maximum());
    // Scrolled to the end, the bottom right button is in view.
    const QRect shown = fx.button("vihod")->rect().translated(
        fx.button("vihod")->mapTo(fx.holder()->viewport(), QPoint()));
    // mapTo() includes the scroll offset. Unscrolled, the button starts at x = 320 and y = 256,
    // outside a view at most 300 by 200 px, so this holds only if both bars reach far enough.
    QVERIFY(fx.holder()->viewport()->rect().contains(shown));
    // The scroll bars take no focus either.
    QCOMPARE(across->focusPolicy(), Qt::NoFocus);
    QCOMPARE(down->focusPolicy(), Qt::NoFocus);
}

void TestWindowLayout::tabOrder() {
    // The order of the focus chain among the controls, page by page, then the buttons right to
    // left on the screen.
    const QStringList expected = {
        QStringLiteral("dyes"),  QStringLiteral("dno"),   QStringLiteral("famk"),
        QStringLiteral("imk"),   QStringLiteral("otk"),   QStringLiteral("mt1"),
        QStringLiteral("mt2"),   QStringLiteral("mt3"),   QStringLiteral("mt4"),
        QStringLiteral("sum"),   QStringLiteral("vihod"), QStringLiteral("next"),
        QStringLiteral("nazad"), QStringLiteral("anulir")};
    TForm1 form;
    QWidget* holder = form.centralWidget();
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it is back at the holder. It also passes
    // hidden pages and widgets that take no focus, which is why it is read directly instead of
    // pressing Tab, and why names outside the list are skipped.
    for (QWidget* w = holder->nextInFocusChain(); w != holder; w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()))
            chain << w->objectName();
    }
    QCOMPARE(chain, expected);
}

void TestWindowLayout::menu() {
    TForm1 form;
    QMenuBar* bar = form.menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
    auto* file = form.findChild<QMenu*>(QStringLiteral("N1"));
    QVERIFY(file != nullptr);

    // The menu bar: "Файл" with its submenu, then three commands with none.
    const QList<QAction*> top = bar->actions();
    // A failed QCOMPARE leaves the test, so the at() calls below stay within the list.
    QCOMPARE(top.size(), 4);
    // Compares the action object itself, which proves that the first entry opens this very menu
    // and not another with the same caption.
    QCOMPARE(top.at(0), file->menuAction());
    QCOMPARE(file->title(), QStringLiteral("Файл"));
    const QStringList topNames = {QStringLiteral("N8"), QStringLiteral("N9"),
                                  QStringLiteral("N10")};
    const QStringList topCaptions = {QStringLiteral("Справка"), QStringLiteral("О программе"),
                                     QStringLiteral("Об авторе")};
    for (int i = 0; i < 3; ++i) {
        // Index 0 is the file menu, so the names are shifted by one: "N8" at i = 0 is entry 1 of
        // the bar.
        QCOMPARE(top.at(i + 1)->objectName(), topNames.at(i));
        QCOMPARE(top.at(i + 1)->text(), topCaptions.at(i));
        QCOMPARE(top.at(i + 1)->statusTip(), topCaptions.at(i));
        QVERIFY(top.at(i + 1)->menu() == nullptr);
    }

    // A null caption marks a separator, for which only the name and the kind are checked.
    struct Item {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Item items[] = {{"N2", "Далее", "Далее"}, {"N3", "Назад", "Назад"},
                          {"N4", nullptr, nullptr}, {"N5", "Анулировать", "Анулировать"},
                          {"N6", nullptr, nullptr}, {"N7", "Выход", "Выход из программы"}};
    const QList<QAction*> sub = file->actions();
    QCOMPARE(sub.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QAction* item = sub.at(i);
        QCOMPARE(item->objectName(), QLatin1String(items[i].name));
        QCOMPARE(item->isSeparator(), items[i].caption == nullptr);
        if (items[i].caption != nullptr) {
            // The captions are char literals with Cyrillic letters, so they have to be decoded as
            // UTF-8; QLatin1String is enough for the plain ASCII names.
            QCOMPARE(item->text(), QString::fromUtf8(items[i].caption));
            QCOMPARE(item->statusTip(), QString::fromUtf8(items[i].hint));
        }
    }
}

void TestWindowLayout::menuHasNoShortcuts() {
    TForm1 form;
    // The search goes through all levels, so the entries inside the file menu are checked along
    // with those on the bar.
    for (QAction* item : form.findChildren<QAction*>()) {
        QVERIFY2(item->shortcuts().isEmpty(), qPrintable(item->objectName()));
        // No mnemonic either: an "&" would make Alt+letter a shortcut.
        QVERIFY2(!item->text().contains(QLatin1Char('&')), qPrintable(item->objectName()));
    }
}

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
