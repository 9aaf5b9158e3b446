#include "errorbox.h"
#include "formfixture.h"
#include "messagebox.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <cstddef>
#include <new>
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

// What a screen reader reads of a box each time the toolkit announces something of the box or of
// a widget inside it: the box's role, name and value, asked there and then. The box is told by
// its address, known before it is made, so that the announcements of its constructor and of its
// destructor count too.
class BoxReader {
public:
    struct Reading {
        QAccessible::Event event;
        QAccessible::Role role;
        QString name;
        QString value;
    };

    explicit BoxReader(const void* box) {
        box_ = box;
        readings().clear();
        previous_ = QAccessible::installUpdateHandler(&BoxReader::read);
    }
    ~BoxReader() {
        QAccessible::installUpdateHandler(previous_);
        box_ = nullptr;
    }
    static std::vector<Reading>& readings() {
        static std::vector<Reading> list;
        return list;
    }

private:
    static void read(QAccessibleEvent* event) {
        QObject* box = nullptr;
        for (QObject* o = event->object(); o != nullptr && box == nullptr; o = o->parent()) {
            if (static_cast<const void*>(o) == box_)
                box = o;
        }
        if (box == nullptr)
            return;
        QAccessibleInterface* alert = accessible(box);
        if (alert == nullptr || !alert->isValid())
            return;
        readings().push_back({event->type(), alert->role(), alert->text(QAccessible::Name),
                              alert->text(QAccessible::Value)});
        // The rest a reader asks for as well; nothing of it may touch what is not there.
        alert->text(QAccessible::Description);
        alert->state();
        alert->rect();
        for (int i = 0; i < alert->childCount(); ++i)
            alert->child(i)->text(QAccessible::Name);
    }

    static inline const void* box_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// Qt passes on no accessibility event unless a bridge to assistive technology is active; the
// offscreen platform has none. The AT-SPI end-to-end test runs the cases that need one on X11,
// where the bridge becomes active once it has reached the accessibility bus.
bool offscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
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
    void boxLife_data();
    void boxLife();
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
    // Asked as a screen reader meets it: shown. A reader reaches windows only through their
    // native windows, and since Qt 6.9 the toolkit names a window by the title its native window
    // carries, so a window never shown has no name to give.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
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
    if (offscreen())
        QSKIP("no accessibility bridge on the offscreen platform");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    EventRecorder recorder;
    MessageBox box(QStringLiteral("текст спавки"));
    QCOMPARE(recorder.count(QAccessible::Alert, &box), 0);
    bool shown = false;
    int alerts = 0;
    // Should accepting it not close it, the watchdog does, two seconds after: counted from the
    // accepting, not from before the box showed, which takes long on a busy machine.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &box, [&] { box.reject(); });
    QTimer::singleShot(0, &box, [&] {
        shown = box.isVisible();
        alerts = recorder.count(QAccessible::Alert, &box);
        box.accept();
        watchdog.start(2000);
    });
    box.run();
    QVERIFY(shown);
    QCOMPARE(alerts, 1);
    box.show();
    QCOMPARE(recorder.count(QAccessible::Alert, &box), 2);
    box.hide();
}

void TestWindowAccess::boxLife_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // Twice each: the second box of a session is made once the boxes' interface is known.
    for (int n : {1, 2}) {
        QTest::addRow("message %d", n)
            << false << QStringLiteral("naleyka") << QStringLiteral("текст спавки");
        QTest::addRow("error %d", n)
            << true << QStringLiteral("naleyka")
            << QStringLiteral("'1,,2' is not a valid floating point value.");
    }
    QTest::newRow("untitled") << false << QString() << QStringLiteral("текст Об авторе");
}

// A box read at every announcement of its life, made, captioned, shown, announced, closed and
// destroyed: always an alert, its text either the text it shows or, while it has no label, none.
void TestWindowAccess::boxLife() {
    QFETCH(bool, error);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    if (offscreen())
        QSKIP("no accessibility bridge on the offscreen platform");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    MessageBox::setTitle(title);
    alignas(ErrorBox) std::byte place[sizeof(ErrorBox)];
    {
        BoxReader reader(place);
        const QString message =
            error ? QStringLiteral("'1,,2' is not a valid floating point value") : shown;
        MessageBox* box = error ? new (place) ErrorBox(message) : new (place) MessageBox(message);
        QCOMPARE(box->textLabel()->text(), shown);
        QTimer::singleShot(0, box, [box] { box->accept(); });
        box->run();
        box->~MessageBox();
    }
    const auto& readings = BoxReader::readings();
    QVERIFY(!readings.empty());
    int alerts = 0;
    for (const BoxReader::Reading& r : readings) {
        const QByteArray at = QByteArray::number(int(r.event), 16);
        QVERIFY2(r.role == QAccessible::AlertMessage, at);
        QVERIFY2(r.value == shown || r.value.isEmpty(), at);
        // Named by the caption; before it has one, or with none, by its text.
        QVERIFY2(r.name == title || r.name == r.value, at);
        if (r.event == QAccessible::Alert) {
            ++alerts;
            QCOMPARE(r.value, shown);
        }
    }
    QCOMPARE(alerts, 1);
}

QTEST_MAIN(TestWindowAccess)
#include "tst_window_access.moc"
