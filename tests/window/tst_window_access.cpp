#include "errorbox.h"
#include "formfixture.h"
#include "messagebox.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <vector>

namespace {

// Every accessibility event sent while the recorder lives, by type and object.
class EventRecorder {
public:
    EventRecorder() { previous_ = QAccessible::installUpdateHandler(&EventRecorder::record); }
    ~EventRecorder() {
        QAccessible::installUpdateHandler(previous_);
        events().clear();
    }
    int count(QAccessible::Event type, const QObject* object) const {
        int n = 0;
        for (const auto& [t, o] : events())
            n += t == type && o == object ? 1 : 0;
        return n;
    }

private:
    static std::vector<std::pair<QAccessible::Event, const QObject*>>& events() {
        static std::vector<std::pair<QAccessible::Event, const QObject*>> list;
        return list;
    }
    static void record(QAccessibleEvent* event) {
        events().emplace_back(event->type(), event->object());
    }
    QAccessible::UpdateHandler previous_ = nullptr;
};

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// What a screen reader is told of the window and its boxes: each control's role, name and
// description, and the boxes as alerts whose text is the text they show.
class TestWindowAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        MessageBox::setTitle(QStringLiteral("naleyka"));
        MessageBox::setPresenter({});
    }
    void controls_data();
    void controls();
    void window();
    void boxes_data();
    void boxes();
    void alertWhenShown();
};

void TestWindowAccess::controls_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    auto row = [](const char* control, QAccessible::Role role, const QString& name,
                  const QString& description) {
        QTest::newRow(control) << int(role) << name << description;
    };
    const auto group = QAccessible::Grouping;
    const auto radio = QAccessible::RadioButton;
    const auto edit = QAccessible::EditableText;
    const auto button = QAccessible::Button;
    const auto label = QAccessible::StaticText;
    // clang-format off
    row("menu1", group, QStringLiteral("Выберите вид обслуживания:"), {});
    row("dyes", radio, QStringLiteral("Обслуживание по дисконтной карте"), QStringLiteral("Выбор типа обслуживания по дисконтной карте"));
    row("dno", radio, QStringLiteral("Обслуживание без дисконтной карты"), QStringLiteral("Выбор типа обслуживания без дисконтной карты"));
    row("menu2", group, QStringLiteral("Введите Фамилию, Имя, Отчество клиента:"), {});
    row("lfamk", label, QStringLiteral("Фамилия"), {});
    row("limk", label, QStringLiteral("Имя"), {});
    row("lotk", label, QStringLiteral("Отчество"), {});
    // Each name field is named by the label beside it, not by its page's caption.
    row("famk", edit, QStringLiteral("Фамилия"), QStringLiteral("Введите Фамилию клиента"));
    row("imk", edit, QStringLiteral("Имя"), QStringLiteral("Введите Имя клиента"));
    row("otk", edit, QStringLiteral("Отчество"), QStringLiteral("Введите Отчество клиента"));
    row("menu3", group, QStringLiteral("Выбирите марку топлива:"), {});
    row("mt1", radio, QStringLiteral("бензин 80 - 19 руб. за 1 литр"), QStringLiteral("марка бензина 80 - 19 руб. за 1 литр"));
    row("mt2", radio, QStringLiteral("бензин 92 - 20 руб. за 1 литр"), QStringLiteral("марка бензина 92 - 20 руб. за 1 литр"));
    row("mt3", radio, QStringLiteral("бензин 96 - 22 руб. за 1 литр"), QStringLiteral("марка бензина 96 - 22 руб. за 1 литр"));
    row("mt4", radio, QStringLiteral("ДТ - 18 руб. за 1 литр"), QStringLiteral("ДТ - 18 руб. за 1 литр"));
    row("menu4", group, QStringLiteral("Введите внесённую сумму:"), {});
    row("lsum", label, QStringLiteral("руб."), {});
    // The amount field keeps its page's caption, which says what to type: not "руб.".
    row("sum", edit, QStringLiteral("Введите внесённую сумму:"), QStringLiteral("Введите сумму оплаты"));
    row("vihod", button, QStringLiteral("Выход"), QStringLiteral("Выход из программы"));
    row("next", button, QStringLiteral("Далее"), QStringLiteral("Далее"));
    row("nazad", button, QStringLiteral("Назад"), QStringLiteral("Назад"));
    row("anulir", button, QStringLiteral("Анулировать"), QStringLiteral("Анулировать"));
    // clang-format on
}

void TestWindowAccess::controls() {
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    TForm1 form;
    QAccessibleInterface* control =
        accessible(form.findChild<QWidget*>(QLatin1String(QTest::currentDataTag())));
    QVERIFY(control != nullptr);
    QCOMPARE(int(control->role()), role);
    QCOMPARE(control->text(QAccessible::Name), name);
    QCOMPARE(control->text(QAccessible::Description), description);
}

void TestWindowAccess::window() {
    TForm1 form;
    QAccessibleInterface* frame = accessible(&form);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Налейка"));
    // Only the labels of the name fields name another control.
    for (const char* name : {"lfamk", "limk", "lotk", "lsum"}) {
        auto* text = form.findChild<QLabel*>(QLatin1String(name));
        const auto labelled = accessible(text)->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), qstrcmp(name, "lsum") == 0 ? 0 : 1);
        if (!labelled.isEmpty())
            QCOMPARE(labelled.front().first->object(), text->buddy());
    }
}

void TestWindowAccess::boxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("message") << false << QStringLiteral("Программа обслуживания клиентов налейки")
                             << QStringLiteral("Программа обслуживания клиентов налейки");
    QTest::newRow("receipt") << false << QStringLiteral("Марка топлива: 92\r\nСдача: 14 руб.\r\n")
                             << QStringLiteral("Марка топлива: 92\nСдача: 14 руб.");
    QTest::newRow("error") << true << QStringLiteral("'1,,2' is not a valid floating point value")
                           << QStringLiteral("'1,,2' is not a valid floating point value.");
}

// An alert named by its caption, its value the text as its label shows it.
void TestWindowAccess::boxes() {
    QFETCH(bool, error);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    std::unique_ptr<MessageBox> box =
        error ? std::make_unique<ErrorBox>(message) : std::make_unique<MessageBox>(message);
    QAccessibleInterface* alert = accessible(box.get());
    QVERIFY(alert != nullptr);
    QCOMPARE(alert->role(), QAccessible::AlertMessage);
    QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("naleyka"));
    QCOMPARE(alert->text(QAccessible::Value), shown);
    QCOMPARE(alert->text(QAccessible::Value), box->textLabel()->text());
    // The text is readable from the label inside too, and the one button is "OK".
    QCOMPARE(accessible(box->textLabel())->text(QAccessible::Name), shown);
    QCOMPARE(accessible(box->okButton())->text(QAccessible::Name), QStringLiteral("OK"));
    QCOMPARE(accessible(box->okButton())->parent()->object(), box.get());

    // With no caption the box is named by its text, as the toolkit's boxes are.
    MessageBox::setTitle(QString());
    MessageBox untitled(message);
    QCOMPARE(accessible(&untitled)->text(QAccessible::Name), untitled.textLabel()->text());
}

// Announced each time it is shown, as the toolkit's boxes are; screen readers speak it at once.
void TestWindowAccess::alertWhenShown() {
    // Qt passes on no accessibility event unless a bridge to assistive technology is active; the
    // offscreen platform has none. The AT-SPI end-to-end test runs this case on X11 with one,
    // which becomes active once it has reached the accessibility bus.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("no accessibility bridge on the offscreen platform");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    EventRecorder recorder;
    MessageBox box(QStringLiteral("текст спавки"));
    QCOMPARE(recorder.count(QAccessible::Alert, &box), 0);
    bool shown = false;
    int alerts = 0;
    QTimer::singleShot(0, &box, [&] {
        shown = box.isVisible();
        alerts = recorder.count(QAccessible::Alert, &box);
        box.accept();
    });
    QTimer::singleShot(2000, &box, [&] { box.reject(); });
    box.run();
    QVERIFY(shown);
    QCOMPARE(alerts, 1);
    box.show();
    QCOMPARE(recorder.count(QAccessible::Alert, &box), 2);
    box.hide();
}

QTEST_MAIN(TestWindowAccess)
#include "tst_window_access.moc"
